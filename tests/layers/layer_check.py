"""The command line both layer checks share: one argument, one line per violation."""

import sys


def run(argv, usage, read_subject, find_violations):
    """Runs a check on the command line `argv`.

    `read_subject(argument)` answers what to check, or prints why the argument names nothing to
    check and answers None; `find_violations(subject)` answers the violation lines. Exits 2 on a
    wrong command line or argument, 1 when there is a violation, else 0.
    """
    if len(argv) != 2:
        print(usage.strip().splitlines()[-1], file=sys.stderr)
        return 2
    subject = read_subject(argv[1])
    if subject is None:
        return 2
    found = find_violations(subject)
    for line in found:
        print(line)
    return 1 if found else 0
