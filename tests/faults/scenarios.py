"""The writing commands the fault harness stops, each with the world it starts
from: the sample school (plain or encrypted), the input files an import reads,
an earlier output of the same name, and a school changed since its backup so
that the old and the new state differ."""

import os
import re
import subprocess
from dataclasses import dataclass
from typing import Callable, Optional

import invariants

SCHOOL = "Musterschule"
YEAR = "2003/2004"
DB_PASSWORD = "Geheim-4711"
BACKUP_PASSWORD = "Sicherung-0815"


def sample_school(run, program, encrypted=False):
    run.program(program, "schools", check=True)
    if encrypted:
        run.env["KVS_DB_PASSWORD"] = DB_PASSWORD
        file = invariants.table_file(os.path.join(run.data, SCHOOL))
        subprocess.run([invariants.TOOL, "encrypt", file], env=run.env, check=True, capture_output=True)


def input_path(run, name):
    os.makedirs(os.path.join(run.root, "eingabe"), exist_ok=True)
    return os.path.join(run.root, "eingabe", name)


def renamed_xml(run, program):
    """An export of the year in which three pupils carry new names: importing it
    updates the others and inserts those three."""
    path = input_path(run, "schueler.xml")
    run.program(program, "export-xml", "--school", SCHOOL, "--year", YEAR, "-o", path, check=True)
    with open(path, encoding="utf-8") as file:
        text = file.read()
    count = [0]

    def rename(match):
        count[0] += 1
        return match.group(1) + ("Neu" if count[0] <= 3 else "") + match.group(2)

    text = re.sub(r"(<Name>)([^<]+</Name>)", rename, text)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    return path


def change_school(run, program):
    run.program(program, "import-xml", renamed_xml(run, program), "--school", SCHOOL, check=True)


def z34_file(run):
    """An old report-card file: one pupil of the sample school and one new one."""
    lines = ["z34-V3", "4a"] + [""] * 14
    for name, first in (("Zimmermann", "Lena"), ("Neumann", "Jonas")):
        block = [name, first, "", "Musterhausen", "W"] + [""] * 10
        for _ in range(4):
            section = ["2", "3", "2", "1", "2", "3", "2", "1", "2", "2", "1", "2"] + [""] * 46 + ["4", "1"]
            block += section
        lines += block
    path = input_path(run, "klasse.z34")
    with open(path, "w", encoding="cp1252", newline="\r\n") as file:
        file.write("\n".join(lines) + "\n")
    return path


@dataclass
class Scenario:
    name: str
    arguments: Callable  # run -> the command's arguments
    setup_steps: Callable  # (run, program) -> None
    output_name: Optional[str] = None
    output_kind: Optional[str] = None
    earlier: Optional[Callable] = None  # (run, program) -> None: writes the earlier output
    encrypted: bool = False
    output_in_clear: bool = False
    program_messages: bool = True  # False where a test tool stands in for a dialog

    @property
    def earlier_output(self):
        return self.earlier is not None

    def setup(self, run, program):
        if self.encrypted:
            run.env["KVS_DB_PASSWORD"] = DB_PASSWORD
        self.setup_steps(run, program)
        if self.earlier:
            self.earlier(run, program)

    def output(self, run):
        return os.path.join(run.out, self.output_name) if self.output_name else None

    def argv(self, run, program):
        if self.arguments(run)[0] == "<encrypt>":
            return [invariants.TOOL, "encrypt", invariants.table_file(os.path.join(run.data, SCHOOL))]
        return [program, "--data-folder", run.data, *self.arguments(run)]


def out(run, name):
    return os.path.join(run.out, name)


def backup_then_change(run, program, encrypted=False):
    sample_school(run, program, encrypted)
    run.env["KVS_BACKUP_PASSWORD"] = BACKUP_PASSWORD
    run.program(program, "backup", "--school", SCHOOL, "-o", out(run, "Sicherung.zip"), check=True)
    # A second school, so that a data folder that lost the first is never taken
    # for a first start (which would bring back the sample school).
    run.program(program, "restore", out(run, "Sicherung.zip"), "--as", "Zweitschule", check=True)
    change_school(run, program)


def exported(*arguments, name):
    def write(run, program):
        run.program(program, *arguments, "-o", out(run, name), check=True)
    return write


def with_input(make, encrypted=False):
    def setup(run, program):
        sample_school(run, program, encrypted)
        make(run, program)
    return setup


def with_password(run, program):
    sample_school(run, program)
    run.env["KVS_DB_PASSWORD"] = DB_PASSWORD


def plain(encrypted=False):
    return lambda run, program: sample_school(run, program, encrypted)


def _scenarios():
    school = ["--school", SCHOOL]
    pdf_class = ["pdf", *school, "--template", "F3b Deredozidivozidivevirev", "--year", YEAR]
    items = [
        Scenario("first-start", lambda run: ["schools"], lambda run, program: None),
        Scenario("backup", lambda run: ["backup", *school, "-o", out(run, "Sicherung.zip")],
                 lambda run, program: backup_then_change(run, program), "Sicherung.zip", "backup",
                 earlier=lambda run, program: None),
        Scenario("backup-encrypt", lambda run: ["backup", *school, "-o", out(run, "Sicherung.zip"), "--encrypt"],
                 lambda run, program: backup_then_change(run, program), "Sicherung.zip", "backup",
                 earlier=lambda run, program: None),
        Scenario("backup-encrypted-school", lambda run: ["backup", *school, "-o", out(run, "Sicherung.zip")],
                 lambda run, program: backup_then_change(run, program, True), "Sicherung.zip", "backup",
                 earlier=lambda run, program: None, encrypted=True),
        Scenario("restore", lambda run: ["restore", out(run, "Sicherung.zip")],
                 lambda run, program: backup_then_change(run, program)),
        Scenario("restore-as", lambda run: ["restore", out(run, "Sicherung.zip"), "--as", "Kopie"],
                 lambda run, program: backup_then_change(run, program)),
        Scenario("restore-encrypted-school", lambda run: ["restore", out(run, "Sicherung.zip")],
                 lambda run, program: backup_then_change(run, program, True), encrypted=True),
        Scenario("repair", lambda run: ["repair", *school], plain()),
        # The password change of the program works on the closed file through the same function.
        Scenario("password-change", lambda run: ["<encrypt>"], with_password, program_messages=False),
        Scenario("import-xml", lambda run: ["import-xml", input_path(run, "schueler.xml"), *school],
                 with_input(renamed_xml)),
        Scenario("import-dbf", lambda run: ["import-dbf", input_path(run, "laufbahn.dbf"), *school, "--charset", "oem",
                                            "--year", YEAR],
                 with_input(lambda run, program: run.program(program, "export-dbf", *school, "--year", YEAR, "-o",
                                                             input_path(run, "laufbahn.dbf"), check=True))),
        Scenario("import-z34", lambda run: ["import-z34", input_path(run, "klasse.z34"), *school, "--year", YEAR],
                 with_input(lambda run, program: z34_file(run))),
        Scenario("import-class", lambda run: ["import-class", input_path(run, "4b.dat"), *school, "--school-data",
                                              "--text-modules"],
                 with_input(lambda run, program: run.program(program, "export-class", *school, "--year", YEAR,
                                                             "--class", "4b", "-o", input_path(run, "4b.dat"),
                                                             check=True))),
        Scenario("import-xml-encrypted-school", lambda run: ["import-xml", input_path(run, "schueler.xml"), *school],
                 with_input(renamed_xml, True), encrypted=True),
        Scenario("export-xml", lambda run: ["export-xml", *school, "--year", YEAR, "-o", out(run, "schueler.xml")],
                 plain(), "schueler.xml", "xml",
                 earlier=exported("export-xml", *school, "--year", YEAR, "--class", "4a", name="schueler.xml")),
        Scenario("export-dbf", lambda run: ["export-dbf", *school, "--year", YEAR, "-o", out(run, "laufbahn.dbf")],
                 plain(), "laufbahn.dbf", "dbf",
                 earlier=exported("export-dbf", *school, "--year", YEAR, name="laufbahn.dbf")),
        Scenario("export-class", lambda run: ["export-class", *school, "--year", YEAR, "--class", "4b", "-o",
                                              out(run, "klasse.dat")],
                 plain(), "klasse.dat", "class",
                 earlier=exported("export-class", *school, "--year", YEAR, "--class", "4a", name="klasse.dat")),
        Scenario("export-class-encrypted-school", lambda run: ["export-class", *school, "--year", YEAR, "--class", "4b",
                                                               "-o", out(run, "klasse.dat")],
                 plain(True), "klasse.dat", "class",
                 earlier=exported("export-class", *school, "--year", YEAR, "--class", "4a", name="klasse.dat"),
                 encrypted=True),
        Scenario("pdf", lambda run: [*pdf_class, "--class", "4b", "-o", out(run, "formular.pdf")],
                 plain(), "formular.pdf", "pdf",
                 earlier=exported(*pdf_class, "--class", "4a", name="formular.pdf")),
        Scenario("pdf-per-pupil", lambda run: [*pdf_class, "--class", "4b", "--per-pupil", "-o",
                                               out(run, "formulare.zip")],
                 plain(), "formulare.zip", "zip",
                 earlier=exported(*pdf_class, "--class", "4a", "--per-pupil", name="formulare.zip")),
        Scenario("pdf-encrypted-school", lambda run: [*pdf_class, "--class", "4b", "-o", out(run, "formular.pdf")],
                 plain(True), "formular.pdf", "pdf", encrypted=True, output_in_clear=True,
                 earlier=exported(*pdf_class, "--class", "4a", name="formular.pdf")),
        Scenario("list", lambda run: ["list", *school, "--name", "Laufbahnempfehlungen nach Klassen", "--year", YEAR, "-o",
                                      out(run, "liste.pdf")],
                 plain(), "liste.pdf", "pdf",
                 earlier=exported("list", *school, "--name", "Schülerzahlen nach Schulformen", "--year", YEAR, name="liste.pdf")),
    ]
    return {s.name: s for s in items}


SCENARIOS = _scenarios()


def by_name(name):
    if name not in SCENARIOS:
        raise SystemExit(f"Unbekanntes Szenario {name}; bekannt: {', '.join(SCENARIOS)}")
    return SCENARIOS[name]
