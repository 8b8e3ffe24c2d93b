#!/usr/bin/env python3
"""Session files and BLIF out, through the program itself:

- random sessions saved, loaded into a fresh session and saved again give the
  same file byte for byte (the same arguments, order, nodes, variables and
  definitions), and loaded into the session that saved them change nothing;
- a session with another variable order loads the same functions;
- every kind of damaged file, and a file at odds with the session, leaves the
  session as it was;
- a save whose write fails leaves the old file whole;
- the netlists of tests/data written as BLIF read back through :circuit to the
  same functions."""
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import zlib

ARGS = ["a", "b", "c", "d", "e", "f'"]
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


def run(program, text, cwd, args=(), limit_file_size=None):
    def limit():
        if limit_file_size is not None:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # the write fails instead
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_file_size, limit_file_size))
    out = subprocess.run([program, *args], input=text.encode(), capture_output=True,
                         timeout=240, cwd=cwd, preexec_fn=limit)
    if out.returncode != 0:
        sys.exit("status %d on:\n%s\n%s" % (out.returncode, text[:2000], out.stderr.decode()))
    return out.stdout.decode().splitlines()


def check(condition, what):
    if not condition:
        sys.exit("FAILED: " + what)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def expression(rng, depth, names, funcs):
    """Every form of the language: the file must carry each one back."""
    if depth == 0 or rng.random() < 0.15:
        return rng.choice(names + ["0", "1", "true"])
    kind = rng.randrange(12)
    sub = lambda: expression(rng, depth - 1, names, funcs)
    if kind == 0:
        return rng.choice(["not ", "-", "!"]) + sub()
    if kind <= 4:
        op = rng.choice(["and", ".", "or", "+", "=>", "=", "xor", "<>"])
        return rng.choice(["%s %s %s", "(%s %s %s)"]) % (sub(), op, sub())
    if kind == 5:
        return "if %s then %s else %s" % (sub(), sub(), sub())
    if kind == 6:
        ops = ", ".join(sub() for _ in range(rng.randrange(1, 4)))
        return "%s(%s)" % (rng.choice(["xor", "#", "nor"]), ops)
    if kind == 7:
        v = rng.choice(["l", "m"])
        return "(let %s := %s in %s)" % (v, sub(), expression(rng, depth - 1, names + [v], funcs))
    if kind == 8:
        quantified = rng.sample(names, rng.randrange(1, min(3, len(names)) + 1))
        form = rng.choice(["%s (%s) %s", "%s %s %s"])
        return form % (rng.choice(["exist", "forall"]), ", ".join(quantified), sub())
    if kind == 9 and funcs:
        name, arity = rng.choice(funcs)
        return "%s(%s)" % (name, ", ".join(sub() for _ in range(arity)))
    if kind == 10:
        return "ite(%s, %s, %s)" % (sub(), sub(), sub())
    return "(%s)" % sub()


def random_session(rng):
    """A command file: arguments in a random first-use order, variables, and
    functions calling earlier ones; and expressions to evaluate against it."""
    args = rng.sample(ARGS, rng.randrange(2, len(ARGS) + 1))
    lines = ["%s;" % a for a in args]
    funcs, variables, calls = [], [], []
    for k in range(rng.randrange(0, 5)):
        formals = rng.sample(["x", "y", "z"], rng.randrange(1, 4))
        body = expression(rng, 4, formals + args[:2], funcs)
        lines.append("fn%d(%s) := %s;" % (k, ", ".join(formals), body))
        funcs.append(("fn%d" % k, len(formals)))
    for k in range(rng.randrange(1, 6)):
        lines.append("v%d := %s;" % (k, expression(rng, 5, args, funcs)))
        variables.append("v%d" % k)
    if rng.random() < 0.3:
        lines.append("v%d := v%d;" % (len(variables), len(variables) - 1))  # shared roots
        variables.append("v%d" % len(variables))
    for name, arity in funcs:
        calls.append("%s(%s);" % (name, ", ".join(rng.choice(args) for _ in range(arity))))
    return "\n".join(lines) + "\n", variables, calls


def round_trips(program, tmp):
    rng = random.Random(2027)
    for n in range(40):
        script, variables, calls = random_session(rng)
        probe = "".join("size %s;\n" % v for v in variables) + "\n".join(calls) + "\n"
        a = run(program, "noecho\n" + script + ':save "a.bcs";\necho\n' + probe, tmp)
        b = run(program, ':load "a.bcs";\n:save "b.bcs";\n' + probe, tmp)
        check(read(os.path.join(tmp, "a.bcs")) == read(os.path.join(tmp, "b.bcs")),
              "session %d saved again differs:\n%s" % (n, script))
        a = a[[k for k, line in enumerate(a) if line.startswith('saved "a.bcs": ')][0]:]
        check(b[0] == "loaded" + a[0][5:], "session %d: %r then %r" % (n, a[0], b[0]))
        check(a[1:] == b[2:], "session %d: sizes or calls differ after a load:\n%s\n%r\n%r"
              % (n, script, a[1:], b[2:]))
        again = run(program, "noecho\n" + script + ':load "a.bcs";\n', tmp)
        check(again[-1] == b[0], "session %d refused by the session that saved it: %r\n%s"
              % (n, again[-1], script))
    # A definition as long as a line can be stays as flat as it was typed.
    chain = " and ".join("a" if k % 2 else "b" for k in range(30000))
    script = "a; b;\nlong(x) := %s and x;\nv := long(a);\n" % chain
    run(program, script + ':save "a.bcs";\n', tmp)
    b = run(program, ':load "a.bcs";\n:save "b.bcs";\nlong(b);\n', tmp)
    check(b[-1] == "a.b" and read(os.path.join(tmp, "a.bcs")) == read(os.path.join(tmp, "b.bcs")),
          "a long definition does not read back: %r" % b[:3])
    print("random sessions and a 30000-operand definition read back whole")


def other_order(program, tmp):
    defs = ["g1 := a and not c or b xor d;", "g2 := if d then a else (b = c);",
            "g3 := #(a, b, c, d) and d;"]
    run(program, "noecho\na; b; c; d;\n" + "\n".join(defs) + '\n:save "o.bcs";\n', tmp)
    exprs = [d.split(" := ")[1][:-1] for d in defs]
    for declared in ["d; c; b; a;", "c; a;", "x; d;"]:
        out = run(program, "noecho\n%s\n:load \"o.bcs\";\n:order;\necho\n%s" % (
            declared, "".join("compare(g%d, %s);\n" % (k + 1, e) for k, e in enumerate(exprs))),
            tmp)
        check(out[-3:] == ["1", "1", "1"], "order %s: %r" % (declared, out))
        order = [line.split()[1] for line in out[1:-3]]
        kept = declared.replace(";", "").split()
        check(order[:len(kept)] == kept and sorted(order) == sorted(set(kept + list("abcd"))),
              "order %s became %r" % (declared, order))
    out = run(program, "noecho\na;\nv := a;\nf(x) := x;\n:save \"one.bcs\";\n"
              ":blif \"one.blif\" v;\n:blif \"one.blif\" v, v;\n", tmp)
    wrote = 'wrote "one.blif": 1 input, 1 output, 1 node'  # a name given twice is one output
    check(out[1:] == ['saved "one.bcs": 1 argument, 1 variable, 1 function, 1 node', wrote, wrote],
          "singular: %r" % out)
    print("a session of another order loads the same functions")


def reseal(text):
    body = text[:text.rindex(b"crc ")]
    return body + b"crc %08x\n" % (zlib.crc32(body) & 0xffffffff)


def damaged_files(program, tmp):
    session = "noecho\na; b; c;\nf := a and b or c;\ng := not f;\nh(x) := x or a;\n"
    run(program, session + ':save "good.bcs";\n', tmp)
    good = read(os.path.join(tmp, "good.bcs"))
    lines = good.split(b"\n")[:-1]
    n = len(lines)  # the checksum's line; the function's is n - 1, g's n - 2

    def with_line(k, text, sealed=True):
        t = b"\n".join(lines[:k] + [text] + lines[k + 1:]) + b"\n"
        return reseal(t) if sealed else t

    cases = [  # the damaged text, the line the message names, its text
        (b"BOOLCALC-SESSION 1\n" + good.split(b"\n", 1)[1], 1, "not a session file"),
        (good.replace(b"session 1", b"session 9"), 1, "session format version 9"),
        (good[:len(good) // 2], None, "file ends early"),
        (good[:-1], n, "file ends early"),
        (with_line(4, b"1 F 9"), 5, "node 9 is not defined before this line"),
        (with_line(4, b"7 F T"), 5, "node tests no argument"),
        (with_line(n - 4, b"variable f 99"), n - 3, "is not defined"),
        (with_line(4, b"1 F"), 5, "malformed node reference"),
        (with_line(n - 2, b"function h(x) := x or;"), n - 1,
         "the definition does not read back"),
        (with_line(n - 2, b"function h(x) := x; quit;"), n - 1,
         "the definition does not read back"),
        (with_line(n - 2, b'function exec "good.bcs"'), n - 1,
         "the definition does not read back"),
        (with_line(n - 2, b"function f(x) := x;"), n - 1,
         "\"f\" is defined twice"),
        (reseal(good.replace(b"variable g", b"variable and")), n - 2, "a word of the language"),
        (good.replace(b"T\n", b"F\n", 1), n, "checksum does not match"),
        (good + b"more\n", n + 1, "text after the checksum"),
    ]
    before = session + "d;\nk := d;\nf := a and b or c;\n"
    for text, line, message in cases:
        with open(os.path.join(tmp, "bad.bcs"), "wb") as f:
            f.write(text)
        out = run(program, before + ':save "before.bcs";\n:load "bad.bcs";\n:save "after.bcs";\n',
                  tmp)[1:]  # behind h's "--new function" line
        where = '"bad.bcs", line %s: ' % (line if line is not None else "")
        check(len(out) == 3 and out[1].startswith(where[:-3] if line is None else where)
              and message in out[1], "damage %r: %r" % (message, out))
        check(read(os.path.join(tmp, "before.bcs")) == read(os.path.join(tmp, "after.bcs")),
              "damage %r changed the session" % message)
    # Names the session defines otherwise refuse the whole file, naming the first.
    for clash in ["g := a;", "g(x) := x;", "h(x) := x and a;", "h := 1;", "e; g;"]:
        out = run(program, "noecho\n%s\n:save \"before.bcs\";\n:load \"good.bcs\";\n"
                  ":save \"after.bcs\";\n" % clash, tmp)
        out = [line for line in out if not line.startswith("--new function")]
        name = "h" if clash.startswith("h") else "g"
        check(out[1] == 'can\'t load "good.bcs", "%s" is defined otherwise in this session'
              % name, "clash %r: %r" % (clash, out))
        check(read(os.path.join(tmp, "before.bcs")) == read(os.path.join(tmp, "after.bcs")),
              "clash %r changed the session" % clash)
    # The memory limit ends a load like any command: nothing is defined.
    big = "noecho\n" + "".join("x%d;\n" % k for k in range(24)) + "q := " + " xor ".join(
        "(x%d and x%d)" % (k, 23 - k) for k in range(12)) + ";\n"  # 8190 nodes
    run(program, big + ':save "big.bcs";\n', tmp)
    out = run(program, ':load "big.bcs";\nlist;\n', tmp, ["--max-memory", "200K"])
    check(out[0] == "memory limit reached (200K)" and out[1:] == [
        "arguments are:", "variables are:", "functions are:"], "memory limit: %r" % out)
    print("%d damaged files and 5 clashes leave the session as it was" % len(cases))


def failed_save(program, tmp):
    script = "noecho\n" + "".join("x%d;\n" % k for k in range(16)) + "q := " + " xor ".join(
        "(x%d and x%d)" % (k, 15 - k) for k in range(8)) + ";\n"
    path = os.path.join(tmp, "keep.bcs")
    shutil.copy(os.path.join(tmp, "good.bcs"), path)
    old = read(path)
    out = run(program, script + ':save "keep.bcs";\n', tmp, limit_file_size=200)
    check(out == ['can\'t write "keep.bcs": File too large'], "a failing write says %r" % out)
    check(read(path) == old, "a failing write changed the old file")
    check(not [n for n in os.listdir(tmp) if n.startswith("keep.bcs.")],
          "a failing write left its temporary file")
    print("a failing write leaves the old file whole")


def blif_round_trips(program, tmp):
    names = ["c17.bench", "adder2.bench", "adder2.blif"]
    for name in names:
        netlist = os.path.join(DATA, name)
        out = run(program, ':circuit "%s";\n:save "orig.bcs";\nlist;\n' % netlist, tmp)
        variables = out[out.index("variables are:") + 1: out.index("functions are:")]
        outputs = " ".join(v.strip() for v in variables)
        out = run(program, 'noecho\n:circuit "%s";\n:blif "out.blif" %s;\n' % (netlist, outputs),
                  tmp)
        out = [line for line in out if not line.startswith('renamed "')]
        check(re.fullmatch(r'wrote "out.blif": \d+ inputs?, %d outputs?, \d+ nodes?'
                           % len(variables), out[1]), "%s: %r" % (name, out))
        back = run(program, ':circuit "out.blif";\n:load "orig.bcs";\n', tmp)
        check(back[-1].startswith('loaded "orig.bcs"'),
              "%s written as BLIF reads back otherwise: %r" % (name, back))
    print("%d netlists read back from their BLIF" % len(names))


def main():
    program = os.path.abspath(sys.argv[1])
    tmp = tempfile.mkdtemp(prefix="session_files.")
    try:
        round_trips(program, tmp)
        other_order(program, tmp)
        damaged_files(program, tmp)
        failed_save(program, tmp)
        blif_round_trips(program, tmp)
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
