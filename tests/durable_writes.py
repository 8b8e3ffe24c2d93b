#!/usr/bin/env python3
"""Every command that writes a file replaces it whole or not at all:

- killed with SIGKILL at random moments while :save, :blif or :dot replaces a
  file, the program leaves the old file or the new one, whole, and the next
  write to the same target leaves no temporary file behind;
- on a full disk (the file size limit, SIGXFSZ ignored) each of them says why,
  keeps the old file and leaves no temporary file."""
import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

KILLS_PER_COMMAND = 16

PAIRS = 13


def script(command, target):
    """Builds a function of some 8 000 nodes (pairs of arguments declared far
    apart), so that the write takes long enough to be killed halfway, and
    writes it to target."""
    names = ["a%d" % k for k in range(PAIRS)] + ["b%d" % k for k in range(PAIRS)]
    body = "noecho\n" + "".join("%s;\n" % n for n in names)
    body += "f := %s;\n" % " + ".join("a%d.b%d" % (k, k) for k in range(PAIRS))
    if command == "save":
        return body + ':save "%s";\n' % target
    if command == "blif":
        return body + ':blif "%s" f;\n' % target
    return body + ':dot f "%s";\n' % target


def run(program, text, cwd, limit_file_size=None):
    def limit():
        if limit_file_size is not None:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # the write fails instead
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_file_size, limit_file_size))
    return subprocess.run([program], input=text.encode(), capture_output=True, timeout=100,
                          cwd=cwd, preexec_fn=limit)


def temporary(folder, target):
    return [n for n in os.listdir(folder) if n.startswith(target + ".boolcalc-")]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def fail(message):
    sys.exit("FAILED: " + message)


def killed_writes(program, folder, command):
    """Kills writers of a file at random moments: old or new, never a part."""
    target = "out." + command
    path = os.path.join(folder, target)
    old = b"old contents\n"
    # The new contents and how long a whole run takes, from an uninterrupted run.
    with open(path, "wb") as f:
        f.write(old)
    start = time.monotonic()
    out = run(program, script(command, target), folder)
    whole = time.monotonic() - start
    if out.returncode != 0:
        fail("%s: status %d: %r" % (command, out.returncode, out.stderr))
    new = read(path)
    if new == old:
        fail("%s wrote nothing" % command)
    rng = random.Random(39)
    seen = {"old": 0, "new": 0}
    temporaries = set()
    for _ in range(KILLS_PER_COMMAND):
        with open(path, "wb") as f:
            f.write(old)
        p = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, cwd=folder)
        p.stdin.write(script(command, target).encode())
        p.stdin.close()
        if rng.random() < 0.5:
            time.sleep(rng.uniform(0.2, 1.0) * whole)  # anywhere from the build on
        else:
            # Once the temporary file shows, while the write is under way.
            deadline = time.monotonic() + 2 * whole
            while time.monotonic() < deadline and not temporary(folder, target):
                time.sleep(0.001)
        p.kill()
        p.wait()
        temporaries.update(temporary(folder, target))
        now = read(path)
        if now == old:
            seen["old"] += 1
        elif now == new:
            seen["new"] += 1
        else:
            fail("%s killed left %d bytes, neither the old file nor the new one"
                 % (command, len(now)))
    # The next write removes what the killed writers left.
    out = run(program, script(command, target), folder)
    left = sorted(n for n in os.listdir(folder) if n != target)
    if out.returncode != 0 or read(path) != new or left:
        fail("%s after the kills: status %d, left %r" % (command, out.returncode, left))
    print("%s: %d kills left the old file, %d the new one, none a part; the next write "
          "removed the %d temporary files they left" % (command, seen["old"], seen["new"],
                                                       len(temporaries)))


def full_disk(program, folder, command):
    target = "full." + command
    path = os.path.join(folder, target)
    old = b"old contents\n"
    with open(path, "wb") as f:
        f.write(old)
    out = run(program, script(command, target), folder, limit_file_size=64)
    said = out.stdout.decode().splitlines()
    want = ['can\'t write "%s": File too large' % target]
    left = sorted(n for n in os.listdir(folder) if n != target)
    if said != want or read(path) != old or left:
        fail("%s on a full disk: said %r, left %r" % (command, said, left))
    os.remove(path)
    print("%s on a full disk says why and keeps the old file" % command)


def main():
    program = sys.argv[1]
    folder = tempfile.mkdtemp(prefix="boolcalc-durable-")
    try:
        for command in ("save", "blif", "dot"):
            killed_writes(program, folder, command)
            os.remove(os.path.join(folder, "out." + command))
            full_disk(program, folder, command)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
