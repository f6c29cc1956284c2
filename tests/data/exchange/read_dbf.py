#!/usr/bin/python3
"""Prints the records of a dBase file as JSON, read by python3-dbfread (a
reader independent of this program): read_dbf.py FILE ENCODING."""
import datetime
import json
import sys

import dbfread


def plain(value):
    if isinstance(value, datetime.date):
        return value.strftime('%d.%m.%Y')
    if isinstance(value, str):
        # dbfread takes the length of a dBase IV memo without its block
        # header and so reads the end marks and padding behind the text.
        return value.rstrip('\x00\x1a')
    return value


table = dbfread.DBF(sys.argv[1], encoding=sys.argv[2], char_decode_errors='strict')
print(json.dumps({'fields': [[f.name, f.type, f.length] for f in table.fields],
                  'records': [{k: plain(v) for k, v in r.items()} for r in table]}))
