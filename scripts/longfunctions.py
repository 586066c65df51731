#!/usr/bin/env python3
"""Lists the functions in src/ longer than a limit (100 lines by default).

A function is a brace block at file, namespace or class level whose head ends in a parameter list (a
constructor's initializer list included); lambdas and local blocks count toward the function around them.
Comments, string and character literals (raw strings too) are blanked first, so their braces do not count.
Names given with --allow (as printed, e.g. "workerpages::pages") are tables of data that may stay long;
the exit status is 1 when any other function is too long.
"""
import argparse
import pathlib
import re
import sys


def blank(text):
    """Returns text with comments and literals replaced by spaces; newlines stay, so line numbers hold."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "#" and text[text.rfind("\n", 0, i) + 1 : i].strip() == "":
            j = i
            while True:  # a preprocessor line, with its continuations
                j = text.find("\n", j)
                if j < 0 or text[j - 1] != "\\":
                    break
                j += 1
            j = n if j < 0 else j
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and re.match(r'R"([^(\s]*)\(', text[i:i + 20]) and not (i and (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i and text[i - 1].isdigit() and text[i + 1 : i + 2].isalnum():  # a digit separator: 1'000
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else c)
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


SCOPE_HEAD = re.compile(r"\b(namespace|class|struct|union|enum)\b[^()]*$|\bextern\s*\"\s*\"\s*$")


def function_name(head):
    """The qualified name before the parameter list of a function head, or None for a non-function."""
    head = re.sub(r"\s+", " ", head).strip()
    if not head:
        return None
    # The parameter list is the first top-level parenthesis that follows a name.
    depth = 0
    for k, ch in enumerate(head):
        if ch == "(":
            if depth == 0:
                before = head[:k].rstrip()
                m = re.search(r"((?:[A-Za-z_~][\w]*\s*(?:<[^()]*>)?\s*::\s*)*~?[A-Za-z_]\w*|operator\s*\S+)$", before)
                if not m:
                    return None
                if "=" in before.replace("==", "").replace("operator=", ""):
                    return None  # an initialised variable, e.g. a table
                name = re.sub(r"\s+", "", m.group(1))
                if name in ("if", "for", "while", "switch", "catch", "return", "sizeof", "decltype"):
                    return None
                return name
            depth += 1
        elif ch == ")":
            depth -= 1
    return None


def scan(path):
    text = blank(path.read_text(encoding="utf-8", errors="replace"))
    lines = text.split("\n")
    line_of = []
    for number, line in enumerate(lines, 1):
        line_of.extend([number] * (len(line) + 1))
    found = []
    stack = []  # one entry per open brace: "scope", "function" or "inner"
    namespaces = []  # one name per open "scope" brace; "" for a class or an anonymous namespace
    head_start = 0
    function_start = None
    for pos, ch in enumerate(text):
        if ch == "{":
            in_function = "function" in stack
            head = text[head_start:pos]
            if in_function:
                stack.append("inner")
            elif SCOPE_HEAD.search(head) or re.search(r"\bextern\b", head):
                stack.append("scope")
                m = re.search(r"\bnamespace\s+([\w:]+)\s*$", head)
                namespaces.append(m.group(1) if m else "")
            else:
                name = function_name(head)
                if name:
                    stripped = len(head) - len(head.lstrip())
                    qualified = "::".join([n for n in namespaces if n] + [name])
                    function_start = (qualified, line_of[head_start + stripped])
                    stack.append("function")
                else:
                    stack.append("inner")
            head_start = pos + 1
        elif ch == "}":
            kind = stack.pop() if stack else "scope"
            if kind == "scope" and namespaces:
                namespaces.pop()
            if kind == "function":
                name, first = function_start
                found.append((name, first, line_of[pos] - first + 1))
            head_start = pos + 1
        elif ch == ";" or (ch == ":" and stack and stack[-1] == "scope" and re.search(r"\b(public|private|protected|signals|slots)\s*$", text[head_start:pos])):
            if "function" not in stack and not any(s == "inner" for s in stack):
                head_start = pos + 1
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--limit", type=int, default=100)
    parser.add_argument("--allow", action="append", default=[], help="a table of data that may be longer")
    parser.add_argument("root", nargs="?", default="src")
    args = parser.parse_args()
    failed = False
    for path in sorted(pathlib.Path(args.root).rglob("*.cpp")):
        for name, first, length in scan(path):
            if length > args.limit:
                allowed = name in args.allow
                failed = failed or not allowed
                print(f"{path}:{first}: {name} has {length} lines{' (a table of data)' if allowed else ''}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
