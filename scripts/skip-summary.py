#!/usr/bin/env python3
"""Says in one line how many tests of a ctest run were skipped and why.

    skip-summary.py JUNIT.xml   (ctest --output-junit)

A test's reason is the message of its skip: the line after googletest's
"Skipped", else the last line the test printed (a script that exits with
its skip code says why last)."""
import collections
import sys
import xml.etree.ElementTree as ElementTree

SHOWN = 3


def reason(output):
    lines = [line.strip() for line in (output or "").splitlines() if line.strip()]
    for before, after in zip(lines, lines[1:]):
        if before.endswith(": Skipped"):
            return after
    return lines[-1] if lines else "no reason given"


def summary(path):
    cases = ElementTree.parse(path).getroot().iter("testcase")
    total = 0
    reasons = collections.Counter()
    for case in cases:
        total += 1
        if case.find("skipped") is not None:
            reasons[reason(case.findtext("system-out"))] += 1
    skipped = sum(reasons.values())
    if not skipped:
        return f"Skipped: none of the {total} tests."
    shown = "; ".join(f"{count} × {why}" for why, count in reasons.most_common(SHOWN))
    more = len(reasons) - SHOWN
    if more > 0:
        shown += f"; {more} more reason{'s' if more > 1 else ''}"
    return f"Skipped: {skipped} of the {total} tests did not run ({shown})."


if __name__ == "__main__":
    print(summary(sys.argv[1]))
