#!/usr/bin/env python3
"""Checks that every string id (IDS_...) the program looks up exists in the
string table it is looked up in (Resources/Strings/<table>.json), so that no
user ever sees a raw id. UT_LoadString hands back a missing id as its text,
so nothing else catches a missing one.

Sources: every C++ file under lib/, GUI/ and app/ outside tests/. A literal
id is followed outwards through the calls around it to the lookup that reads
it: UT_LoadString itself (second argument the table, none the default one,
an "IDS_X\\0TABLE" text carrying its own), or a helper, found in the sources
themselves, that hands one of its parameters to a lookup (its table fixed, or
another parameter). An id kept in a variable, array or constant takes the
table of the lookups that read that name. What this cannot follow is listed
in DYNAMIC below with the reason.

Resources: the action, menu and tool-bar files (Resources/*.xml), the XML
views (Resources/Styles/*.xml), the dialog forms (Resources/forms/*.ui) and
the add-ons (Resources/add-ons/*.xml), each attribute or property by the
table its loader asks.

Prints every missing id with where it is used; exits non-zero if any is."""
import json
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
strings_dir = top / "Resources" / "Strings"
DEFAULT_TABLE = "Localizable"
HELP_TABLE = "UI_HelpStrings"

# Ids whose table the scan cannot follow: (file, id or prefix ending in "_")
# -> (table or None when the text is never looked up, reason).
DYNAMIC = {
    ("app/KVOApplication.cpp", "IDS_MENU_"):
        (None, "prefix of the names menus are kept under; the menu title itself comes from the menu file"),
    ("app/KVOApplicationDocumentGUI.cpp", "IDS_WINDOWNAME_"):
        (DEFAULT_TABLE, "view table rows, read through the field displayName"),
    ("GUI/ScenePanels/FunctionEditor/CCurvePickerDlg.cpp", "IDS_SUI_"):
        (DEFAULT_TABLE, "curve names paired with their kinds in a table, looked up in the default table"),
    ("GUI/ScenePanels/FunctionEditor/CCurveTypeDlg.cpp", "IDS_SUI_"):
        ("SceneUI_Strings", "curve types paired with their enabled flags, looked up through feCurveText"),
    ("GUI/ScenePanels/FunctionEditor/CReshapeDlg.cpp", "IDS_SUI_RESHAPE_"):
        (None, "the reshape forms by number, IDS_SUI_RESHAPE_0 to IDS_SUI_RESHAPE_7 in SceneUI_Strings"),
}

# Helpers that build the id-and-table text themselves, so no parameter flows
# into a lookup: name -> (id parameter, table).
BUILT_IN_HELPERS = {
    "Label": (0, "SceneCmd_Strings"),  # DC_SceneCommandUtils::Label appends its table
}

# Calls that only change the type of the text they are given.
WRAPPERS = {"UT_String", "QString", "QStringLiteral", "QLatin1String", "string_view", "u16string",
            "u16string_view", "string", "fromUtf8", "fromUtf16", "fromStdString", "ToQString", "c_str"}

TOKEN = re.compile(r'''
    (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)")
  | (?P<str>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*")
  | (?P<chr>(?:u8|u|U|L)?'(?:[^'\\\n]|\\.)*')
  | (?P<comment>//[^\n]*|/\*.*?\*/|\\\n)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<num>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<op>::|->|[=!<>+\-*/%&|^]=|&&|\|\||[(){}\[\],;=?:.])
  | (?P<other>\S)
''', re.X | re.S)

RELEVANT = re.compile(r'IDS_|UT_LoadString|Strings"|Localizable"')
DEFINE = re.compile(r'^[ \t]*#[ \t]*define[ \t]+(\w+)\(([^)]*)\)((?:[^\n]*\\\n)*[^\n]*)', re.M)


class Tok:
    __slots__ = ("kind", "text", "pos")

    def __init__(self, kind, text, pos):
        self.kind, self.text, self.pos = kind, text, pos


def literal_value(text):
    """The characters of a string literal, escapes \\0 and \\\\ resolved."""
    body = text[text.index('"') + 1:-1]
    return re.sub(r'\\(.)', lambda m: '\0' if m.group(1) == '0' else m.group(1), body)


def wide(literal):
    return literal.startswith(("u\"", "U\"", "L\"", "uR", "UR", "LR"))


def is_table_name(value):
    return bool(re.fullmatch(r'(?:overwr_)?(?:\w+_Strings|\w+Strings|Localizable)', value))


class Source:
    def __init__(self, path, text):
        self.path = path
        self.rel = path.relative_to(top).as_posix()
        self.text = text
        self.toks = []
        for m in TOKEN.finditer(self.text):
            kind = "raw" if m.group("raw") else m.lastgroup
            if kind == "comment":
                continue
            self.toks.append(Tok(kind, m.group(0), m.start()))
        self.match = {}
        self.parent = [None] * len(self.toks)
        stack = []
        for i, t in enumerate(self.toks):
            self.parent[i] = stack[-1] if stack else None
            if t.text in "([{" and t.kind == "op":
                stack.append(i)
            elif t.text in ")]}" and t.kind == "op" and stack:
                o = stack.pop()
                self.match[o], self.match[i] = i, o
                self.parent[i] = self.parent[o]
        self.macros = []  # (start pos, end pos, name, params)
        for m in DEFINE.finditer(self.text):
            params = [p.strip() for p in m.group(2).split(",")]
            self.macros.append((m.start(), m.end(), m.group(1), params))
        self.constants = {}
        for i in range(len(self.toks) - 2):
            a, b, c = self.toks[i], self.toks[i + 1], self.toks[i + 2]
            if a.kind == "id" and b.text == "=" and c.kind == "str" and i + 3 < len(self.toks) \
                    and self.toks[i + 3].text == ";" and is_table_name(literal_value(c.text)):
                self.constants[a.text] = literal_value(c.text)
            if a.kind == "id" and b.text == "[" and c.text == "]" and i + 4 < len(self.toks) \
                    and self.toks[i + 3].text == "=" and self.toks[i + 4].kind == "str" \
                    and is_table_name(literal_value(self.toks[i + 4].text)):
                self.constants[a.text] = literal_value(self.toks[i + 4].text)

    def line(self, i):
        return self.text.count("\n", 0, self.toks[i].pos) + 1

    def args(self, o):
        """Token ranges [start, end) of the arguments of the call opened at o."""
        close = self.match.get(o)
        if close is None or close == o + 1:
            return []
        out, start, i = [], o + 1, o + 1
        while i < close:
            t = self.toks[i]
            if t.kind == "op" and t.text in "([{":
                i = self.match.get(i, close)
            elif t.text == "," and t.kind == "op":
                out.append((start, i))
                start = i + 1
            i += 1
        out.append((start, close))
        return out

    def arg_index(self, o, i):
        for n, (s, e) in enumerate(self.args(o)):
            if s <= i < e:
                return n
        return None

    def call_name(self, o):
        """The name of the function called at the '(' at o, or None."""
        if o == 0:
            return None
        b = self.toks[o - 1]
        if b.kind == "id":
            return b.text
        if b.text == "]" and o - 1 in self.match:
            # A lambda: the name it is kept under.
            k = self.match[o - 1]
            if k >= 2 and self.toks[k - 1].text == "=" and self.toks[k - 2].kind == "id":
                return self.toks[k - 2].text
        return None

    def leaves(self, s, e):
        """The alternatives of the expression in [s, e): wrappers, groups and
        conditionals taken apart. Each leaf is ('str', token index),
        ('name', identifier, wrapped) or ('other',)."""
        return self._leaves(s, e, False)

    def _leaves(self, s, e, wrapped):
        toks = self.toks
        if s >= e:
            return [("other",)]
        # A conditional at this level: only its two results matter.
        i = s
        while i < e:
            t = toks[i]
            if t.kind == "op" and t.text in "([{":
                i = self.match.get(i, e)
            elif t.text == "?":
                nest, j = 0, i + 1
                while j < e:
                    u = toks[j]
                    if u.kind == "op" and u.text in "([{":
                        j = self.match.get(j, e)
                    elif u.text == "?":
                        nest += 1
                    elif u.text == ":" and u.kind == "op":
                        if nest == 0:
                            return self._leaves(i + 1, j, wrapped) + self._leaves(j + 1, e, wrapped)
                        nest -= 1
                    j += 1
                return [("other",)]
            i += 1
        # Trailing conversions: x.c_str(), x.ToQString()
        while e - s >= 4 and toks[e - 1].text == ")" and toks[e - 2].text == "(" \
                and toks[e - 3].text in WRAPPERS and toks[e - 4].text in (".", "->"):
            e -= 4
            wrapped = True
        if e - s == 1:
            t = toks[s]
            if t.kind == "str":
                return [("str", s)]
            if t.kind == "id":
                return [("name", t.text, wrapped)]
            return [("other",)]
        if toks[e - 1].text in ")]" and self.match.get(e - 1) is not None:
            o = self.match[e - 1]
            if o == s and toks[o].text == "(":
                return self._leaves(s + 1, e - 1, wrapped)
            head = [t.text for t in toks[s:o]]
            if toks[o].text == "(" and head and head[-1] in WRAPPERS \
                    and all(h in ("std", "::") or h in WRAPPERS for h in head):
                a = self.args(o)
                return self._leaves(a[0][0], a[0][1], True) if len(a) == 1 else [("other",)]
            if toks[o].text == "[" and o - s == 1 and toks[s].kind == "id":
                return [("name", toks[s].text, wrapped)]
        # a.b, a->b, A::b: the last name.
        if all(t.kind == "id" or t.text in (".", "->", "::") for t in toks[s:e]) and toks[e - 1].kind == "id":
            return [("name", toks[e - 1].text, wrapped)]
        return [("other",)]

    def enclosing_function(self, i):
        """(name, params) of the function or macro the token at i is in;
        params: list of (name, declaration tokens text, default range)."""
        pos = self.toks[i].pos
        for start, end, name, params in self.macros:
            if start <= pos < end:
                return name, [(p, "", None) for p in params]
        b = self.parent[i]
        while b is not None:
            if self.toks[b].text == "{":
                fn = self._function_at_brace(b)
                if fn:
                    return fn
            b = self.parent[b]
        return None

    def _function_at_brace(self, b):
        toks = self.toks
        j = b - 1
        while j >= 0 and toks[j].kind == "id" and toks[j].text in ("const", "noexcept", "override", "final", "mutable"):
            j -= 1
        if j < 0 or toks[j].text != ")" or j not in self.match:
            return None
        o = self.match[j]
        # Back over a constructor's member initialisers to its parameters.
        while o >= 3 and toks[o - 1].kind == "id" and toks[o - 2].kind == "op" and toks[o - 2].text in (",", ":") \
                and toks[o - 3].text in (")", "}") and (o - 3) in self.match:
            o = self.match[o - 3]
        if toks[o].text != "(":
            return None
        name = self.call_name(o)
        if not name or name in ("if", "while", "for", "switch", "catch"):
            return None
        params = []
        for s, e in self.args(o):
            eq = next((k for k in range(s, e) if toks[k].text == "="), None)
            decl_end = eq if eq is not None else e
            names = [k for k in range(s, decl_end) if toks[k].kind == "id"]
            pname = toks[names[-1]].text if names else ""
            decl = " ".join(t.text for t in toks[s:decl_end])
            params.append((pname, decl, (eq + 1, e) if eq is not None else None))
        return name, params


def table_files():
    return {p.stem: p for p in strings_dir.glob("*.json")}


def load_tables(problems):
    tables = {}
    for name, path in table_files().items():
        rel = path.relative_to(top).as_posix()

        def unique(pairs):
            seen = set()
            for key, _ in pairs:
                if key in seen:
                    problems.append(f"{rel}: {key} is given twice; the later text wins")
                seen.add(key)
            return dict(pairs)

        try:
            data = json.loads(path.read_text(encoding="utf-8"), object_pairs_hook=unique)
        except ValueError as error:
            problems.append(f"{rel}: not valid JSON ({error}); every text of the table is lost")
            data = {}
        if not isinstance(data, dict):
            problems.append(f"{rel}: not a JSON object of texts")
            data = {}
        for key, value in data.items():
            if not isinstance(value, str):
                problems.append(f"{rel}: the text of {key} is not a string")
        tables[name] = {k for k, v in data.items() if isinstance(v, str)}
    return tables


class Checker:
    def __init__(self):
        self.sources = []
        for folder in ("lib", "GUI", "app"):
            for path in sorted((top / folder).rglob("*")):
                if path.suffix in (".h", ".hpp", ".cpp", ".cc") and "tests" not in path.relative_to(top).parts:
                    # Only files that name an id, a lookup or a table take part.
                    text = path.read_text(errors="replace")
                    if RELEVANT.search(text):
                        self.sources.append(Source(path, text))
        self.global_constants = {}
        for src in self.sources:
            for k, v in src.constants.items():
                self.global_constants.setdefault(k, set()).add(v)
        # helpers[name] -> {(file, id parameter, table spec)}; a spec is
        # ('fixed', table) | ('param', index, default range, file) | ('embedded',)
        self.helpers = {}
        for name, (param, table) in BUILT_IN_HELPERS.items():
            self.helpers.setdefault(name, set()).add((None, param, ("fixed", table)))
        self.uses = []        # (table, id, where)
        self.problems = []
        self.dynamic_used = set()

    # A table argument, evaluated at the call in src.
    def table_of(self, src, s, e, fn):
        leaves = src.leaves(s, e)
        if len(leaves) != 1:
            return None
        leaf = leaves[0]
        if leaf[0] == "str":
            return ("fixed", literal_value(src.toks[leaf[1]].text))
        if leaf[0] == "name":
            name = leaf[1]
            if name == "nullptr":
                return ("fixed", DEFAULT_TABLE)
            if fn:
                for k, (pname, _, default) in enumerate(fn[1]):
                    if pname == name:
                        return ("param", k, default, src)
            if name in src.constants:
                return ("fixed", src.constants[name])
            values = self.global_constants.get(name, set())
            if len(values) == 1:
                return ("fixed", next(iter(values)))
        return None

    def defs(self, src, name):
        """The lookups a call of `name` in src may reach: prefer the file's own."""
        if name == "UT_LoadString":
            return [("UT_LoadString",)]
        entries = self.helpers.get(name, set())
        own = [d for d in entries if d[0] == src.rel]
        if own:
            return own
        return [d for d in entries if d[0] != src.rel]

    def specs_at_call(self, src, o, i, fn):
        """Table specs of the lookups the call at o makes of its argument
        holding token i (or whose argument range starts at i)."""
        name = src.call_name(o)
        index = src.arg_index(o, i)
        args = src.args(o)
        out = []
        for d in self.defs(src, name):
            if d == ("UT_LoadString",):
                if index != 0:
                    continue
                if len(args) >= 2:
                    out.append(self.table_of(src, args[1][0], args[1][1], fn))
                else:
                    out.append(("onearg",))
                continue
            _, param, spec = d
            if param != index:
                continue
            if spec[0] == "param":
                k, default, def_src = spec[1], spec[2], spec[3]
                if k < len(args):
                    out.append(self.table_of(src, args[k][0], args[k][1], fn))
                elif default:
                    out.append(self.table_of(def_src, default[0], default[1], None))
                else:
                    out.append(None)
            else:
                out.append(spec)
        return out

    def named_arguments(self):
        """Every name handed to a lookup or a helper, one by one: (source,
        the call's '(', the argument's first token, the leaf, the function
        the call is in). Lazy, so helpers found meanwhile take part."""
        for src in self.sources:
            for o, t in enumerate(src.toks):
                if t.text != "(" or t.kind != "op":
                    continue
                name = src.call_name(o)
                if not name or not self.defs(src, name):
                    continue
                fn = None
                for s, e in src.args(o):
                    for leaf in src.leaves(s, e):
                        if leaf[0] != "name":
                            continue
                        fn = fn or src.enclosing_function(o)
                        yield src, o, s, leaf, fn

    def find_helpers(self):
        changed = True
        while changed:
            changed = False
            for src, o, s, leaf, fn in self.named_arguments():
                if not fn:
                    continue
                pidx = next((k for k, p in enumerate(fn[1]) if p[0] == leaf[1]), None)
                if pidx is None:
                    continue
                for spec in self.specs_at_call(src, o, s, fn):
                    if spec is None:
                        continue
                    if spec == ("onearg",):
                        decl = fn[1][pidx][1]
                        narrow = re.search(r'\bchar\s*\*|string_view', decl) and "char16_t" not in decl
                        spec = ("embedded",) if narrow and not leaf[2] else ("fixed", DEFAULT_TABLE)
                    entry = (src.rel, pidx, spec)
                    key = (src.rel, pidx, spec[:2] if spec[0] == "param" else spec)
                    known = {(d[0], d[1], d[2][:2] if d[2][0] == "param" else d[2])
                             for d in self.helpers.get(fn[0], set())}
                    if key not in known:
                        self.helpers.setdefault(fn[0], set()).add(entry)
                        changed = True

    def name_tables(self):
        """Names (variables, arrays, constants, fields) handed to lookups,
        with the tables they are looked up in: per file, and over all."""
        self.file_names, self.all_names = {}, {}
        for src, o, s, leaf, fn in self.named_arguments():
            if fn and any(p[0] == leaf[1] for p in fn[1]):
                continue
            for spec in self.specs_at_call(src, o, s, fn):
                if spec == ("onearg",):
                    spec = ("fixed", DEFAULT_TABLE) if leaf[2] else ("embedded",)
                if spec and spec[0] in ("fixed", "embedded"):
                    self.file_names.setdefault(src.rel, {}).setdefault(leaf[1], set()).add(spec)
                    self.all_names.setdefault(leaf[1], set()).add(spec)

    def target_name(self, src, i):
        """The variable, array or field a literal at i initialises or is
        assigned to, or None."""
        toks = src.toks
        j = i
        while True:
            p = src.parent[j]
            k = j - 1
            # Back over the conditional and its results to what receives it.
            while k >= 0 and (p is None or k > p) and toks[k].text not in ("=", ";", ",", "{", "(", "return"):
                if toks[k].text in ")]}" and k in src.match:
                    k = src.match[k]
                k -= 1
            if k >= 1 and toks[k].text == "=":
                b = k - 1
                if toks[b].text == "]" and b in src.match:
                    b = src.match[b] - 1
                return toks[b].text if toks[b].kind == "id" else None
            if p is None:
                return None
            if toks[p].text == "{":
                b = p - 1
                if toks[b].text == "=":
                    b -= 1
                if toks[b].text == "]" and b in src.match:
                    b = src.match[b] - 1
                if toks[b].kind == "id":
                    return toks[b].text
                j = p  # a row of a larger initialiser
                continue
            if toks[p].text == "(" and p >= 1 and toks[p - 1].kind == "id":
                return toks[p - 1].text  # UT_String name(u"IDS_X") or a member initialiser
            return None

    def resolve(self, src, i):
        """Tables the literal id at i is looked up in; [] when none found."""
        toks = src.toks
        j = i
        wrapped = False
        while True:
            o = src.parent[j]
            if o is None or toks[o].text != "(":
                break
            name = src.call_name(o)
            if name is None or name in WRAPPERS:
                wrapped = wrapped or name is not None
                j = o
                continue
            if not self.defs(src, name):
                break
            fn = src.enclosing_function(o)
            specs = self.specs_at_call(src, o, j, fn)
            if not specs:
                break
            tables = []
            for spec in specs:
                if spec == ("onearg",):
                    value = literal_value(toks[i].text)
                    if "\0" not in value and not wide(toks[i].text) and not wrapped:
                        self.problems.append(f"{src.rel}:{src.line(i)}: {value} is handed to UT_LoadString without "
                                             "its table part; that form reads past the end of the text")
                    spec = ("embedded",) if "\0" in value and not wrapped else ("fixed", DEFAULT_TABLE)
                tables.append(spec)
            return tables
        target = self.target_name(src, i)
        if target:
            specs = self.file_names.get(src.rel, {}).get(target) or self.all_names.get(target)
            if specs:
                # Wide text cannot reach the form that reads the table from the text.
                return [("fixed", DEFAULT_TABLE) if s == ("embedded",) and wide(toks[i].text) else s for s in specs]
        return []

    def scan_sources(self):
        for src in self.sources:
            for i, t in enumerate(src.toks):
                if t.kind != "str":
                    continue
                value = literal_value(t.text)
                if not value.startswith("IDS_"):
                    continue
                ident, _, embedded = value.partition("\0")
                embedded = embedded.rstrip("\0")
                where = f"{src.rel}:{src.line(i)}"
                dynamic = next((k for k in DYNAMIC if k[0] == src.rel and (
                    ident == k[1] or (k[1].endswith("_") and ident.startswith(k[1])))), None)
                if dynamic:
                    self.dynamic_used.add(dynamic)
                    if DYNAMIC[dynamic][0]:
                        self.uses.append((DYNAMIC[dynamic][0], ident, where))
                    continue
                if not re.fullmatch(r"IDS_\w+", ident):
                    self.problems.append(f"{where}: {ident!r} is not a whole string id; list how it is used in DYNAMIC")
                    continue
                specs = self.resolve(src, i)
                if not specs:
                    self.problems.append(f"{where}: cannot tell which table {ident} is looked up in; "
                                         "look it up through a helper, or list it in DYNAMIC with the reason")
                    continue
                for spec in specs:
                    if spec is None:
                        self.problems.append(f"{where}: the table {ident} is looked up in is not a constant")
                    elif spec[0] == "embedded":
                        if not embedded:
                            self.problems.append(f"{where}: {ident} goes to a lookup that reads the table from "
                                                 "the text, but carries no table part")
                        else:
                            self.uses.append((embedded, ident, where))
                    else:
                        self.uses.append((spec[1], ident, where))

    def scan_resources(self):
        res = top / "Resources"
        files = sorted(res.glob("*.xml")) + sorted((res / "Styles").glob("*.xml")) + sorted((res / "add-ons").glob("*.xml"))
        for path in files:
            rel = path.relative_to(top).as_posix()
            try:
                root = ET.parse(path).getroot()
            except ET.ParseError as error:
                self.problems.append(f"{rel}: not well-formed XML: {error}")
                continue
            for element in root.iter():
                for attribute, value in element.attrib.items():
                    if not value.startswith("IDS_"):
                        continue
                    if attribute in ("short-desc", "long-desc", "whatsthis", "tooltip"):
                        table = HELP_TABLE
                    elif element.tag == "category" and attribute == "text":
                        table = "UI_Strings"  # accelerator categories (RM_GuiResourceLoaders)
                    elif attribute in ("text", "value", "label"):
                        table = DEFAULT_TABLE
                    else:
                        self.problems.append(f"{rel}: <{element.tag} {attribute}=\"{value}\">: this attribute is "
                                             "not localised by its loader")
                        continue
                    self.uses.append((table, value, rel))
                if element.text and element.text.strip().startswith("IDS_"):
                    self.problems.append(f"{rel}: <{element.tag}> holds {element.text.strip()}, "
                                         "which its loader shows as it is")
        for path in sorted((res / "forms").glob("*.ui")):
            rel = path.relative_to(top).as_posix()
            root = ET.parse(path).getroot()
            for prop in root.iter("property"):
                value = "".join(prop.itertext()).strip()
                if not value.startswith("IDS_"):
                    continue
                if prop.get("name") in ("toolTip", "whatsThis"):
                    self.uses.append((HELP_TABLE, value, rel))  # UI_DialogController::LoadToolTips
                else:
                    self.problems.append(f"{rel}: property {prop.get('name')} holds {value}, "
                                         "which the dialog shows as it is")

    def run(self):
        tables = load_tables(self.problems)
        self.find_helpers()
        self.name_tables()
        self.scan_sources()
        self.scan_resources()
        for key in DYNAMIC:
            if key not in self.dynamic_used and (top / key[0]).exists():
                self.problems.append(f"{key[0]}: no longer uses {key[1]}; remove it from DYNAMIC")
        missing = {}
        for table, ident, where in self.uses:
            overriding = tables.get("overwr_" + table, set())
            if ident not in tables.get(table, set()) and ident not in overriding:
                missing.setdefault((table, ident), []).append(where)
        for (table, ident), places in sorted(missing.items()):
            print(f"{ident} is missing from {table}: used at {', '.join(sorted(set(places)))}")
        for problem in self.problems:
            print(problem)
        checked = {(t, i) for t, i, _ in self.uses}
        if missing or self.problems:
            sys.exit(f"{len(missing)} string id(s) missing from their tables, {len(self.problems)} other fault(s), "
                     f"of {len(checked)} ids checked")
        print(f"{len(checked)} string ids in {len(self.uses)} places are in their tables "
              f"({len(DYNAMIC)} followed by hand)")


Checker().run()
