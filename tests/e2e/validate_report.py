#!/usr/bin/env python3
"""Validates TALVEK's JSON reports against doc/talvek-report.schema.json.

    validate_report.py SCHEMA [FILE...]

Each line of each file (standard input without files) must be one JSON value, in strict JSON,
that the schema accepts. Exit code 0: all valid; 1: something is not; 3: no validator here.
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed", file=sys.stderr)
    sys.exit(3)


def refuse_constant(name):
    raise ValueError("not JSON: " + name)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator_class = jsonschema.Draft202012Validator
    validator_class.check_schema(schema)
    validator = validator_class(schema, format_checker=jsonschema.FormatChecker())
    sources = sys.argv[2:] or ["-"]
    failures = 0
    lines = 0
    for source in sources:
        data = sys.stdin.buffer.read() if source == "-" else open(source, "rb").read()
        if not data.endswith(b"\n"):
            print(f"{source}: does not end with a line feed", file=sys.stderr)
            failures += 1
        for number, line in enumerate(data.split(b"\n")[:-1], 1):
            lines += 1
            where = f"{source}:{number}"
            try:
                # The report is ASCII; strict: no NaN or Infinity, no control characters.
                value = json.loads(line.decode("ascii"), parse_constant=refuse_constant)
            except (UnicodeDecodeError, ValueError) as error:
                print(f"{where}: not valid JSON: {error}", file=sys.stderr)
                failures += 1
                continue
            for error in validator.iter_errors(value):
                path = "/".join(str(p) for p in error.absolute_path)
                print(f"{where}: /{path}: {error.message}", file=sys.stderr)
                failures += 1
    if lines == 0:
        print("no report to validate", file=sys.stderr)
        failures += 1
    sys.exit(1 if failures else 0)


main()
