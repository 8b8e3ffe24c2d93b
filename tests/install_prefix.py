#!/usr/bin/env python3
"""make install and make uninstall under two prefixes, from the given build.

Uninstalling one prefix takes back what was installed there, and the folders
the install made there once they are empty, and nothing under the other
prefix, whichever was installed last; a folder that was there before and a
file of another program stay."""
import os
import shutil
import subprocess
import sys
import tempfile


def tree(root):
    """Every path below root, relative to it, folders ending with "/"."""
    found = set()
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        for d in dirs:
            found.add(os.path.normpath(os.path.join(rel, d)) + "/")
        for f in files:
            found.add(os.path.normpath(os.path.join(rel, f)))
    return found


def main():
    source, build = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="boolcalc-install-")
    failed = []

    def make(target, prefix):
        # -o build: the given build is used as it is, not made again.
        r = subprocess.run(["make", "-s", "-C", source, "-o", "build", "BUILD=" + build,
                            "PREFIX=" + prefix, target], capture_output=True, text=True)
        if r.returncode != 0:
            failed.append("make %s PREFIX=%s: %s" % (target, prefix, r.stderr))

    def expect(what, got, want):
        if got != want:
            failed.append("%s: %s, expected %s" % (what, sorted(got), sorted(want)))

    try:
        a, b = os.path.join(scratch, "a"), os.path.join(scratch, "b")
        os.makedirs(os.path.join(b, "bin"))
        with open(os.path.join(b, "bin", "other"), "w") as f:
            f.write("another program\n")
        make("install", a)
        make("install", b)
        installed = tree(a)
        if "bin/boolcalc" not in installed or "share/man/man1/boolcalc.1" not in installed:
            failed.append("installed under a: %s" % sorted(installed))
        expect("under b after installing", tree(b), installed | {"bin/other"})

        make("uninstall", a)
        if os.path.exists(a):
            failed.append("after uninstalling a, it holds %s" % sorted(tree(a)))
        expect("under b after uninstalling a", tree(b), installed | {"bin/other"})
        make("uninstall", b)
        expect("after uninstalling b", tree(scratch), {"b/", "b/bin/", "b/bin/other"})
    finally:
        shutil.rmtree(scratch)
    for f in failed:
        print("FAIL: " + f)
    print("ok" if not failed else "%d failed" % len(failed))
    sys.exit(1 if failed else 0)


main()
