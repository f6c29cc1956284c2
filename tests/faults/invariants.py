"""The one checker of the fault harness: what a user finds after a run that was
killed or met a full disk or an I/O error.

- every school that `schools` lists opens, and the schools hold exactly the old
  rows or exactly the new rows (every column compared, through kvschooltool);
- an output exists only whole (or is the earlier file of that name);
- an encrypted school leaves no pupil's name in clear text in any folder;
- after one more run of the command nothing of the stopped run is left;
- a run that meets an error exits non-zero with a German reason, or exits 0
  having done all of its work.
"""

import hashlib
import os
import re
import shutil
import subprocess
import xml.parsers.expat

TOOL = None
TIMEOUT = 60
GERMAN = re.compile(r"\b(nicht|konnte|kann|keine?n?|Fehler|wurde|ist|Speicherplatz|Datei)\b")
ENGLISH_ENGINE = re.compile(r"disk I/O error|database or disk is full|readonly database|Unbekannter Fehler")


class Run:
    """One run's world: home, temporary folder, data folder, output folder."""

    def __init__(self, root):
        self.root = root
        self.home = os.path.join(root, "home")
        self.tmp = os.path.join(root, "tmp")
        self.data = os.path.join(root, "daten")
        self.out = os.path.join(root, "ausgabe")
        self.cwd = os.path.join(root, "arbeit")
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home, "TMPDIR": self.tmp, "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"), "QT_QPA_PLATFORM": "offscreen",
        })

    @classmethod
    def new(cls):
        root = os.path.join(os.environ["KV_FAULTS_BASE"], f"lauf{len(os.listdir(os.environ['KV_FAULTS_BASE'])):05d}")
        run = cls(root)
        for folder in (run.home, run.tmp, run.data, run.out, run.cwd, run.env["XDG_RUNTIME_DIR"]):
            os.makedirs(folder, exist_ok=True)
        os.chmod(run.env["XDG_RUNTIME_DIR"], 0o700)
        return run

    @classmethod
    def copy_of(cls, template):
        run = cls.new()
        shutil.rmtree(run.root)
        shutil.copytree(template.root, run.root, symlinks=True)
        run.env.update({k: v for k, v in template.env.items() if k.startswith("KVS_")})
        return run

    def program(self, program, *arguments, check=False):
        result = self.execute([program, "--data-folder", self.data, *arguments])
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(arguments)}: {result.returncode} {result.stderr.strip()}")
        return result

    def execute(self, argv, timeout=TIMEOUT):
        return subprocess.run(argv, env=self.env, cwd=self.cwd, capture_output=True, text=True, timeout=timeout,
                              check=False, stdin=subprocess.DEVNULL)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def table_file(school_folder):
    for name in os.listdir(school_folder):
        if name.lower() == "laufbahnempfehlung.dat":
            return os.path.join(school_folder, name)
    return None


def folder_digest(folder):
    """Names and contents of every file below the folder: equal digests open alike."""
    digest = hashlib.sha256()
    for path in sorted(os.path.join(top, name) for top, _, files in os.walk(folder) for name in files):
        digest.update(os.path.relpath(path, folder).encode() + b"\0")
        with open(path, "rb") as file:
            digest.update(hashlib.sha256(file.read()).digest())
    return digest.hexdigest()


# School folders already opened, by name and digest: most faulted runs leave the
# school as it was, and opening an encrypted one derives its key anew each time.
_opened = {}


def school_rows(run, program, name):
    """The school's rows, or None when it does not open."""
    key = (name, folder_digest(os.path.join(run.data, name)))
    if key not in _opened:
        rows = None
        if run.program(program, "info", "--school", name).returncode == 0:
            file = table_file(os.path.join(run.data, name))
            dump = subprocess.run([TOOL, "dump", file], env=run.env, capture_output=True, text=True,
                                  timeout=TIMEOUT, check=False) if file else None
            rows = canonical(dump.stdout) if dump and dump.returncode == 0 else None
        _opened[key] = rows
    return _opened[key]


def state(run, program):
    """The schools as the program lists them: name -> rows, or None when it does not open."""
    listed = run.program(program, "schools")
    if listed.returncode != 0:
        return {"<schools>": listed.stderr.strip()}
    schools = {}
    for line in listed.stdout.splitlines():
        name = line.split("  (")[0].strip()
        if name:
            schools[name] = school_rows(run, program, name)
    return schools


def canonical(rows):
    """The rows without their keys, which an import draws anew for each pupil it inserts."""
    return "\n".join(sorted(re.sub(r"^ID=[^\t]*\t", "", row) for row in rows.splitlines()))


# Left by others than the program's own steps: Qt's runtime folder where the
# given one could not be used, and the engine's rollback journal, whose effect
# the state check sees (the next writable open rolls a hot one back).
FOREIGN = re.compile(r"^tmp/runtime-[^/]*$|-journal$")


def tree(run):
    """Every path below the folders a run may leave something in, digits masked."""
    paths = set()
    for top in (run.data, run.out, run.tmp, run.cwd):
        for folder, dirs, files in os.walk(top):
            for name in dirs + files:
                relative = os.path.relpath(os.path.join(folder, name), run.root)
                if not FOREIGN.search(relative):
                    paths.add(re.sub(r"\d", "#", relative))
    return paths


def output_whole(path, kind, run, program):
    """None when the file opens as its kind, else the reason."""
    try:
        if kind == "pdf":
            ok = subprocess.run(["pdfinfo", path], capture_output=True, timeout=TIMEOUT).returncode == 0
        elif kind == "zip":
            ok = subprocess.run(["unzip", "-tqq", path], capture_output=True, timeout=TIMEOUT).returncode == 0
        elif kind == "backup":
            ok = run.program(program, "verify", path).returncode == 0
        elif kind == "xml":
            parser = xml.parsers.expat.ParserCreate()
            with open(path, "rb") as file:
                parser.ParseFile(file)
            ok = True
        elif kind == "dbf":
            import dbfread
            table = dbfread.DBF(path, load=True, char_decode_errors="replace")
            ok = table.records is not None
        elif kind == "class":
            scratch = Run.copy_of(run)
            ok = scratch.program(program, "import-class", path, "--school", "Musterschule").returncode == 0
            scratch.remove()
        else:
            raise ValueError(kind)
    except Exception as error:  # a parser's complaint is the answer
        return str(error) or type(error).__name__
    return None if ok else "öffnet nicht"


def names_in_clear(run, names, skip):
    found = []
    for top in (run.data, run.out, run.tmp, run.home, run.cwd):
        for folder, _, files in os.walk(top):
            for name in files:
                path = os.path.join(folder, name)
                if path in skip or os.path.islink(path):
                    continue
                with open(path, "rb") as file:
                    content = file.read()
                hit = next((n for n in names if n.encode("utf-8") in content or n.encode("latin-1", "ignore") in content), None)
                if hit:
                    found.append(f"{os.path.relpath(path, run.root)} enthält {hit}")
    return found


def pupil_names(schools):
    names = set()
    for rows in schools.values():
        for row in (rows or "").splitlines():
            fields = dict(f.split("=", 1) for f in row.split("\t") if "=" in f)
            names.update(v for k, v in fields.items() if k in ("Name", "Vorname") and len(v) >= 5)
    return sorted(names)


def prepare(scenario, program):
    """The template world before the command, and what an undisturbed run gives."""
    template = Run.new()
    scenario.setup(template, program)
    # An empty data folder is the state before the first start: listing it would create the sample school.
    expected = {"old": state(template, program) if os.listdir(template.data) else {}}
    reference = Run.copy_of(template)
    first = reference.execute(scenario.argv(reference, program))
    if first.returncode != 0:
        raise RuntimeError(f"{scenario.name}: {first.stderr.strip()}")
    expected["new"] = state(reference, program)
    expected["names"] = pupil_names({**expected["old"], **expected["new"]})
    again = reference.execute(scenario.argv(reference, program))
    if again.returncode != 0:
        raise RuntimeError(f"{scenario.name} (zweiter Lauf): {again.stderr.strip()}")
    expected["tree"] = tree(reference)
    reference.remove()
    return template, expected


def check(run, scenario, expected, result, fault, args):
    program = args.program
    problems = []
    if fault != "kill" and result.returncode not in (0, -9) and scenario.program_messages:
        message = result.stderr.strip()
        if not GERMAN.search(message) or ENGLISH_ENGINE.search(message):
            problems.append(f"Meldung ohne deutschen Grund: {message[-200:]!r}")
    schools = state(run, program)
    if schools not in (expected["old"], expected["new"]):
        unopened = [n for n, rows in schools.items() if rows is None]
        problems.append("Schule öffnet nicht: " + ", ".join(unopened) if unopened
                        else "Schülerdaten weder alt noch neu")
    elif fault != "kill" and result.returncode == 0 and schools != expected["new"]:
        problems.append("Erfolg gemeldet, aber die Daten sind die alten")
    output = scenario.output(run)
    if output and os.path.exists(output):
        reason = output_whole(output, scenario.output_kind, run, program)
        if reason:
            problems.append(f"Ausgabe nicht ganz: {reason}")
    elif output and scenario.earlier_output:
        problems.append("die frühere Ausgabe ist verloren")
    if scenario.encrypted:
        skip = {output} if output and scenario.output_in_clear else set()
        problems += names_in_clear(run, expected["names"], skip)
    again = run.execute(scenario.argv(run, program))
    if again.returncode != 0:
        problems.append(f"zweiter Lauf scheitert: {again.stderr.strip()[-200:]}")
    left = sorted(tree(run) - expected["tree"])
    if left:
        problems.append("liegen geblieben: " + ", ".join(left[:5]))
    return problems
