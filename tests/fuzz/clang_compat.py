#!/usr/bin/env python3
"""Writes copies of libstdc++'s <expected> and <variant> that clang 14 can compile.

Clang 14 has no conditionally trivial special members, so the pairs of constrained destructors
in libstdc++ 12 come out deleted; the copies keep the single non-trivial destructor. Placed
first on the include path of the fuzz build only.
"""
import pathlib
import re
import sys

out = pathlib.Path(sys.argv[1])
src = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else "/usr/include/c++/12")
out.mkdir(parents=True, exist_ok=True)

expected = (src / "expected").read_text()
expected = re.sub(r"\n\s*constexpr ~expected\(\) = default;\n", "\n", expected)
expected = re.sub(r"constexpr ~expected\(\)\s*requires \(!is_trivially_destructible_v<_Tp>\)\s*"
                  r"\|\| \(!is_trivially_destructible_v<_Er>\)", "constexpr ~expected()", expected)
expected = re.sub(r"constexpr ~expected\(\) requires \(!is_trivially_destructible_v<_Er>\)",
                  "constexpr ~expected()", expected)
expected = expected.replace("#if __cplusplus > 202002L && __cpp_concepts >= 202002L", "#if __cplusplus > 202002L")

variant = (src / "variant").read_text()
variant = re.sub(r"~_Variadic_union\(\) = default;\s*constexpr ~_Variadic_union\(\)\s*requires[^{]*\{ \}",
                 "constexpr ~_Variadic_union() { }", variant)

for name, text in (("expected", expected), ("variant", variant)):
    path = out / name
    if not path.exists() or path.read_text() != text:
        path.write_text(text)
