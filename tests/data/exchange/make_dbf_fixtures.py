#!/usr/bin/python3
"""Makes the dBase fixtures of the exchange tests with python3-dbf, a reader
and writer independent of this program: the same pupils once in the DOS code
page 850 (OEM) and once in Windows-1252 (ANSI), with a memo field, a deleted
row, a numeric postcode and a row without a name. Run it in this folder."""
import datetime
import dbf

SPEC = ('NAME C(30); VORNAME C(20); KLASSE C(5); GEBDATUM D; GESCHLECHT C(10); '
        'PLZ N(5,0); ORT C(30); TELEFON C(20); STAAT C(20); EINSCH_GS C(4); BEMERKUNG M')

ROWS = [
    ('Müller', 'Jürgen', '4a', datetime.date(2004, 3, 5), 'männlich', 30159, 'Hannover',
     '0511 12 34', 'Deutschland', '2010', 'Größere Schrift: ß, Ä Ö Ü ä ö ü.\r\nZweite Zeile.'),
    ('Weiß', 'Anna', '4b', datetime.date(2003, 12, 31), 'w', 38100, 'Braunschweig',
     '', 'Türkei', 'x', ''),
    ('', 'Leer', '4a', None, 'j', 0, '', '', '', '', ''),
    ('Östermann', 'Zoë', '4a', datetime.date(2004, 7, 1), 'm', 1067, 'Dresden',
     '0351 1', 'DEU', '2011', 'Notiz'),
]
DELETED = 1  # Weiß, Anna is marked as deleted


def make(file_name, codepage):
    table = dbf.Table(file_name, SPEC, dbf_type='db3', codepage=codepage)
    table.open(mode=dbf.READ_WRITE)
    for row in ROWS:
        table.append(row)
    dbf.delete(table[DELETED])
    table.close()


make('pupils_oem.dbf', 'cp850')
make('pupils_ansi.dbf', 'cp1252')
