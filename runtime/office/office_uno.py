# The office component's worker: runs in the system's Python with its UNO
# bridge, connects to the headless LibreOffice the component started, and
# answers one request per line on standard input with one line on standard
# output. Fields are separated by tabs; a backslash escapes a tab, a line
# break, a carriage return or itself. An answer is "ok" followed by its
# values, or "err", an error code and a text.
#
# The worker starts LibreOffice itself, in a process group of its own, and
# ends it with itself: when the component says quit, when its requests end
# (the program is gone, however it ended), or on SIGTERM, SIGHUP or the
# parent-death signal. It runs in a process group apart from the program's,
# so that a signal to the program's whole group still finds it to clean up.
import ctypes
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
import traceback

import uno
import unohelper  # noqa: F401  (registers the Python side of the bridge)
from com.sun.star.beans import PropertyValue

# Error codes; the component's header documents them.
E_NO_OFFICE, E_OPEN, E_HANDLE, E_SAVE, E_SHEET, E_ARG, E_READONLY, E_MACRO, E_PRINT, E_UNSUPPORTED = 1, 3, 4, 5, 6, 7, 8, 9, 10, 11
E_UNTRUSTED = 13
E_LOST = 2

# What the call that meets an office that ended says (the component starts
# a new one at the next call).
OFFICE_ENDED = ("LibreOffice ended (killed or crashed) and its open documents with it; it is started again at "
                "the next call")

# The setting that lists the folders whose documents' macros may run.
TRUSTED_SETTING = "BREVANT_OFFICE_TRUSTED_DIRS"

# The pilot tables' total labels, as the system writes them: the grand
# total, and an item's subtotal ("Total Norte" where LibreOffice says
# "Norte Result").
GRAND_TOTAL = "Total general"
SUBTOTAL_SUFFIX, SUBTOTAL_PREFIX = " Result", "Total "


class Fail(Exception):
    def __init__(self, code, text):
        super().__init__(text)
        self.code = code


def unescape(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            n = s[i + 1]
            out.append({"t": "\t", "n": "\n", "r": "\r", "0": "\0"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def escape(s):
    return (str(s).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")
            .replace("\0", "\\0"))


def props(**kw):
    out = []
    for k, v in kw.items():
        p = PropertyValue()
        p.Name = k
        p.Value = v
        out.append(p)
    return tuple(out)


def url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


# LibreOffice's lock file beside a document it holds open for editing,
# ".~lock.<name>#": one line of fields separated by commas (a backslash
# escapes a comma, a semicolon or itself) and ended by ";": the user's name
# in the office, the system's user, the host, the time and the URL of the
# office's profile. An office of this system that ended (killed, crashed)
# leaves its locks behind; a lock names such an office by the profile of a
# private folder ("brevant-office-").
PRIVATE_PROFILE_MARK = "/brevant-office-"


def lock_path(path):
    folder, name = os.path.split(os.path.abspath(path))
    return os.path.join(folder, ".~lock." + name + "#")


def lock_fields(lock):
    try:
        with open(lock, "rb") as f:
            raw = f.read(65536).decode("utf-8", "replace")
    except OSError:
        return []
    fields, field, i = [], [], 0
    while i < len(raw):
        c = raw[i]
        if c == "\\" and i + 1 < len(raw):
            field.append(raw[i + 1])
            i += 2
            continue
        if c in ",;":
            fields.append("".join(field))
            field = []
            if c == ";":
                break
        else:
            field.append(c)
        i += 1
    return fields


def profile_in_use(profile):
    """Whether a process runs on the profile (its URL in the command line)."""
    mark = profile.encode("utf-8")
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % name, "rb") as f:
                if mark in f.read():
                    return True
        except OSError:
            pass
    return False


def remove_left_lock(path, profile=None):
    """Removes the lock beside `path` that an office of this system left on
    this host: the one on `profile` when given (that office is known to be
    gone), else any whose profile no process runs on. A lock of another
    office, or of one that still runs, stays."""
    lock = lock_path(path)
    fields = lock_fields(lock)
    if len(fields) < 5 or fields[2] != socket.gethostname():
        return
    named = fields[4]
    if profile is not None:
        if named.rstrip("/") != profile.rstrip("/"):
            return
    elif PRIVATE_PROFILE_MARK not in named or profile_in_use(named):
        return
    try:
        os.unlink(lock)
    except OSError:
        pass


# Filters chosen by the file's extension.
CALC_FILTERS = {
    "xls": "MS Excel 97", "xlsx": "Calc MS Excel 2007 XML", "ods": "calc8", "fods": "OpenDocument Spreadsheet Flat XML",
    "csv": "Text - txt - csv (StarCalc)", "txt": "Text - txt - csv (StarCalc)", "pdf": "calc_pdf_Export",
    "html": "XHTML Calc File", "dif": "DIF", "slk": "SYLK",
}
WRITER_FILTERS = {
    "doc": "MS Word 97", "docx": "MS Word 2007 XML", "odt": "writer8", "fodt": "OpenDocument Text Flat XML",
    "rtf": "Rich Text Format", "txt": "Text (encoded)", "pdf": "writer_pdf_Export", "html": "HTML (StarWriter)",
    "htm": "HTML (StarWriter)",
}


def column_letters(col):
    """The letters of a column counted from 0."""
    out = ""
    col += 1
    while col:
        col, r = divmod(col - 1, 26)
        out = chr(65 + r) + out
    return out


def pane_xml(row, col):
    """A sheet view's frozen pane above `row` and left of `col` (from 0)."""
    if not row and not col:
        return ""
    ref = column_letters(col) + str(row + 1)
    active = "bottomRight" if row and col else "bottomLeft" if row else "topRight"
    return ('<pane%s%s topLeftCell="%s" activePane="%s" state="frozen"/><selection pane="%s" activeCell="%s" '
            'sqref="%s"/>' % (' xSplit="%d"' % col if col else "", ' ySplit="%d"' % row if row else "", ref, active,
                              active, ref, ref))


def store_panes(path, panes):
    """LibreOffice writes a workbook's frozen panes into Office Open XML only
    from a visible view, which a headless office has none of: the stored
    file's sheets get them afterwards. `panes`: sheet name -> (row, column)."""
    import html
    import re
    import zipfile
    with zipfile.ZipFile(path) as z:
        entries = [(i, z.read(i.filename)) for i in z.infolist()]
    files = {i.filename: data for i, data in entries}
    rels = files.get("xl/_rels/workbook.xml.rels", b"").decode("utf-8")
    targets = {}
    for tag in re.findall(r"<Relationship\b[^>]*>", rels):
        rid, target = re.search(r'\bId="([^"]*)"', tag), re.search(r'\bTarget="([^"]*)"', tag)
        if rid and target:
            t = target.group(1)
            targets[rid.group(1)] = t.lstrip("/") if t.startswith("/") else "xl/" + t
    sheet_files = {}
    for tag in re.findall(r"<sheet\b[^>]*>", files.get("xl/workbook.xml", b"").decode("utf-8")):
        name, rid = re.search(r'\bname="([^"]*)"', tag), re.search(r'\b\w+:id="([^"]*)"', tag)
        if name and rid and rid.group(1) in targets:
            sheet_files[html.unescape(name.group(1))] = targets[rid.group(1)]
    view = re.compile(r"<sheetView\b([^>]*?)(/>|>(.*?)</sheetView>)", re.S)
    for sheet, (row, col) in panes.items():
        f = sheet_files.get(sheet)
        if f not in files:
            continue
        xml = files[f].decode("utf-8")
        m = view.search(xml)
        if not m:
            continue
        inner = re.sub(r"<pane\b[^>]*/>", "", m.group(3) or "")
        if row or col:
            inner = re.sub(r"<selection\b[^>]*/>", "", inner)
        files[f] = (xml[:m.start()] + "<sheetView%s>%s%s</sheetView>" % (m.group(1), pane_xml(row, col), inner) +
                    xml[m.end():]).encode("utf-8")
    tmp = path + ".panes"
    with zipfile.ZipFile(tmp, "w") as z:
        for info, _ in entries:
            z.writestr(info, files[info.filename])
    os.replace(tmp, path)


def extension(path):
    return os.path.splitext(path)[1][1:].lower()


class Office:
    def __init__(self, pipe, process, first_handle=1, journal=""):
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        ctx = None
        deadline = time.time() + 90
        while ctx is None:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            except Exception:
                if process.poll() is not None:
                    raise Exception("LibreOffice ended while starting (status %s)" % process.returncode)
                if time.time() > deadline:
                    raise
                time.sleep(0.2)
        self.ctx = ctx
        self.smgr = ctx.ServiceManager
        self.desktop = self.smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        self.child = office_child(process.pid)
        self.docs = {}
        # Handles go on from those of an office of the run that ended, so
        # an old handle never names a document of this one.
        self.next_handle = self.first_handle = first_handle
        # The files opened, one a line, so that the locks an office killed
        # with its worker left can be found (the component reads it).
        self.journal = journal
        self.readonly = False
        self.template = ""
        self.delimiter = ","
        self.autofit = False
        self.macro_value = ""

    # Documents -------------------------------------------------------------
    def doc(self, handle):
        d = self.docs.get(int(handle))
        if d is None and int(handle) < self.first_handle:
            raise Fail(E_HANDLE, "no document with handle %s: it went with an earlier LibreOffice of the run "
                       "(ended, killed or crashed)" % handle)
        if d is None:
            raise Fail(E_HANDLE, "no document with handle %s" % handle)
        return d

    def load(self, kind, path, delimiter=None, trusted="", refused=""):
        """An existing file is opened; a missing one becomes a new document
        (from the template when one is set) that is saved under its name.
        `trusted` is the real path of the file the component found, when it
        opened it, to be one whose macros may run (`refused` says why not
        otherwise): the document's macros run only when that is the very
        file read here."""
        factory = "private:factory/scalc" if kind == "calc" else "private:factory/swriter"
        args = dict(Hidden=True)
        # The file the document's content (and its macros) comes from, with
        # every link resolved; it is loaded from there, so what is judged
        # trusted is what was read.
        origin = ""
        if path and os.path.exists(path):
            # A lock an office of the system left when it ended would have
            # this one refuse the file (or open it read-only).
            remove_left_lock(path)
            if self.journal:
                try:
                    with open(self.journal, "a", encoding="utf-8", errors="surrogateescape") as j:
                        j.write(os.path.abspath(path) + "\n")
                except OSError:
                    pass
            if self.readonly:
                args["ReadOnly"] = True
            if kind == "calc" and extension(path) in ("csv", "txt"):
                args["FilterName"] = CALC_FILTERS["csv"]
                args["FilterOptions"] = "%d,34,76,1" % ord((delimiter or self.delimiter)[:1] or ",")
            origin = os.path.realpath(path)
            source, fresh = url(origin), False
        elif path and not os.path.isdir(os.path.dirname(os.path.abspath(path))):
            raise Fail(E_OPEN, "the folder of %s does not exist" % path)
        elif self.template:
            if not os.path.exists(self.template):
                raise Fail(E_OPEN, "the template %s does not exist" % self.template)
            origin = os.path.realpath(self.template)
            source, fresh = url(origin), True
            args["AsTemplate"] = True
        else:
            source, fresh = factory, True
        try:
            d = self.desktop.loadComponentFromURL(source, "_blank", 0, props(**args))
        except Exception as e:
            raise Fail(E_OPEN, "cannot open %s: %s" % (path, e))
        if d is None:
            raise Fail(E_OPEN, "cannot open %s" % path)
        want = "com.sun.star.sheet.SpreadsheetDocument" if kind == "calc" else "com.sun.star.text.TextDocument"
        if not d.supportsService(want):
            d.close(True)
            raise Fail(E_OPEN, "%s is not a %s document" % (path, "spreadsheet" if kind == "calc" else "text"))
        h = self.next_handle
        self.next_handle += 1
        if not origin:
            refused = "it was read from no file"
        elif origin != trusted:
            refused = refused or "it was not the file judged when it was opened"
        entry = {"doc": d, "kind": kind, "path": os.path.abspath(path) if path else "", "fresh": fresh, "origin": origin,
                 "trusted": bool(origin) and origin == trusted, "refused": refused,
                 "readonly": bool(args.get("ReadOnly")), "visible": 0, "delimiter": delimiter or self.delimiter}
        if kind == "calc":
            controller = d.getCurrentController()
            entry["sheet"] = controller.getActiveSheet() if controller else d.Sheets.getByIndex(0)
        self.docs[h] = entry
        return h

    def store(self, e, path=None, filt=None, options=None, into=""):
        """Stores the document for `path` (its own file when none), written
        into the file `into` when one is given: the component then puts it
        in place whole, so the file at `path` (or a link there) is never
        written through. Gives the full path it was stored for."""
        d = e["doc"]
        path = path or e["path"]
        if not path:
            raise Fail(E_SAVE, "the document has no file name")
        if e["readonly"] and path == e["path"]:
            raise Fail(E_READONLY, "the document is open read-only")
        # LibreOffice would make the missing folders itself.
        if not os.path.isdir(os.path.dirname(os.path.abspath(path))):
            raise Fail(E_SAVE, "the folder of %s does not exist" % path)
        table = CALC_FILTERS if e["kind"] == "calc" else WRITER_FILTERS
        filt = filt or table.get(extension(path))
        if not filt:
            raise Fail(E_SAVE, "no filter writes .%s files" % extension(path))
        args = dict(FilterName=filt, Overwrite=True)
        if options is not None:
            args["FilterOptions"] = options
        elif e["kind"] == "calc" and filt == CALC_FILTERS["csv"]:
            args["FilterOptions"] = "%d,34,76,1" % ord(e["delimiter"][:1] or ",")
        written = into or path
        try:
            d.storeToURL(url(written), props(**args))
            if filt == CALC_FILTERS["xlsx"] and e.get("panes"):
                store_panes(written, e["panes"])
        except Exception as ex:
            raise Fail(E_SAVE, "cannot save %s: %s" % (path, ex))
        return os.path.abspath(path)

    def sheet(self, e):
        if e["kind"] != "calc":
            raise Fail(E_HANDLE, "the handle is not a spreadsheet")
        return e["sheet"]

    def cell(self, e, row, col):
        row, col = int(row), int(col)
        if row < 1 or col < 1:
            raise Fail(E_ARG, "row and column start at 1")
        return self.sheet(e).getCellByPosition(col - 1, row - 1)

    def text(self, e):
        if e["kind"] != "writer":
            raise Fail(E_HANDLE, "the handle is not a text document")
        return e["doc"].getText()

    # Requests ---------------------------------------------------------------
    def do(self, op, a):
        f = getattr(self, "op_" + op, None)
        if f is None:
            raise Fail(E_UNSUPPORTED, "unknown operation " + op)
        return f(*a)

    def op_set(self, name, value):
        if name == "readonly":
            self.readonly = value not in ("", "0")
        elif name == "template":
            self.template = value
        elif name == "delimiter":
            self.delimiter = value or ","
        elif name == "autofit":
            self.autofit = value not in ("", "0")
        else:
            raise Fail(E_ARG, "unknown setting " + name)
        return []

    def op_open(self, kind, path, delimiter="", trusted="", refused=""):
        return [self.load(kind, path, delimiter or None, trusted, refused)]

    def op_close(self, h):
        e = self.doc(h)
        try:
            e["doc"].close(True)
        except Exception:
            e["doc"].dispose()
        del self.docs[int(h)]
        return []

    def op_visible(self, h, value):
        self.doc(h)["visible"] = int(value)
        return [self.doc(h)["path"]]

    def op_path(self, h):
        return [self.doc(h)["path"]]

    def op_save(self, h, into=""):
        return [self.store(self.doc(h), into=into)]

    def op_saveas(self, h, path, ftype="", options="", into=""):
        e = self.doc(h)
        table = CALC_FILTERS if e["kind"] == "calc" else WRITER_FILTERS
        filt = table.get(ftype.lower()) if ftype else None
        if ftype and not filt:
            raise Fail(E_ARG, "unknown file type " + ftype)
        return [self.store(e, path, filt, options or None, into)]

    def op_clear(self, h):
        e = self.doc(h)
        if e["kind"] == "calc":
            self.sheet(e).clearContents(1023)
        else:
            self.text(e).setString("")
        return []

    # Spreadsheet cells.
    def op_get(self, h, row, col):
        c = self.cell(self.doc(h), row, col)
        t = c.getType().value
        if t == "EMPTY":
            return ["e", ""]
        if t == "VALUE":
            return ["n", repr(c.getValue())]
        if t == "FORMULA":
            if c.FormulaResultType2 == 1:  # com.sun.star.sheet.FormulaResult.VALUE
                return ["n", repr(c.getValue())]
            return ["s", c.getString()]
        return ["s", c.getString()]

    def op_type(self, h, row, col):
        t = self.cell(self.doc(h), row, col).getType().value
        return [{"EMPTY": 0, "VALUE": 1, "TEXT": 2, "FORMULA": 3}[t]]

    def op_formula(self, h, row, col):
        return [self.cell(self.doc(h), row, col).getFormula()]

    def fit(self, e, col):
        self.sheet(e).getColumns().getByIndex(int(col) - 1).OptimalWidth = True

    def op_put(self, h, row, col, kind, value):
        e = self.doc(h)
        c = self.cell(e, row, col)
        if kind == "n":
            c.setValue(float(value))
        elif kind == "f":
            c.setFormula(value)
        elif kind == "e":
            c.setString("")
        else:
            c.setString(value)
        if self.autofit:
            self.fit(e, col)
        return []

    def op_putrow(self, h, row, col, *cells):
        """Several cells of one row in one request: pairs of kind and value."""
        e = self.doc(h)
        for i in range(0, len(cells) - 1, 2):
            kind, value = cells[i], cells[i + 1]
            c = self.cell(e, row, int(col) + i // 2)
            if kind == "n":
                c.setValue(float(value))
            elif kind == "f":
                c.setFormula(value)
            elif kind == "d":
                c.setValue(float(value))
                c.NumberFormat = self.number_format(e["doc"], "DD/MM/YYYY")
            elif kind == "t":
                c.setValue(float(value))
                c.NumberFormat = self.number_format(e["doc"], "DD/MM/YYYY HH:MM:SS")
            elif kind == "s":
                c.setString(value)
        return []

    def number_format(self, doc, code):
        from com.sun.star.lang import Locale
        formats = doc.getNumberFormats()
        loc = Locale()
        key = formats.queryKey(code, loc, False)
        if key == -1:
            key = formats.addNew(code, loc)
        return key

    def op_getformat(self, h, row, col):
        c = self.cell(self.doc(h), row, col)
        return [c.CharColor, c.CharFontName, repr(c.CharHeight), 1 if c.CharWeight > 100 else 0]

    def op_putformat(self, h, row, col, height, width, colour, font, size, bold=""):
        e = self.doc(h)
        r0, c0 = int(row) - 1, int(col) - 1
        hh, ww = max(int(height), 1), max(int(width), 1)
        if r0 < 0 or c0 < 0:
            raise Fail(E_ARG, "row and column start at 1")
        rng = self.sheet(e).getCellRangeByPosition(c0, r0, c0 + ww - 1, r0 + hh - 1)
        if int(colour) >= 0:
            rng.CharColor = int(colour)
        if font:
            rng.CharFontName = font
        if float(size) > 0:
            rng.CharHeight = float(size)
        if bold != "":
            rng.CharWeight = 150.0 if bold == "1" else 100.0
        return []

    def op_fitcolumns(self, h, first, last):
        e = self.doc(h)
        for col in range(int(first), int(last) + 1):
            self.fit(e, col)
        return []

    def op_selectsheet(self, h, name):
        e = self.doc(h)
        sheets = e["doc"].Sheets
        if not sheets.hasByName(name):
            raise Fail(E_SHEET, "no sheet named " + name)
        e["sheet"] = sheets.getByName(name)
        controller = e["doc"].getCurrentController()
        if controller:
            controller.setActiveSheet(e["sheet"])
        return []

    def op_renamesheet(self, h, name):
        e = self.doc(h)
        sheets = e["doc"].Sheets
        if not name or (sheets.hasByName(name) and self.sheet(e).getName() != name):
            raise Fail(E_SHEET, "the sheet name %r cannot be used" % name)
        try:
            self.sheet(e).setName(name)
        except Exception as ex:
            raise Fail(E_SHEET, "the sheet name %r cannot be used: %s" % (name, ex))
        return []

    def op_sheets(self, h):
        e = self.doc(h)
        return list(e["doc"].Sheets.getElementNames())

    def op_addsheet(self, h, name):
        e = self.doc(h)
        sheets = e["doc"].Sheets
        if sheets.hasByName(name):
            raise Fail(E_SHEET, "a sheet named %s exists" % name)
        sheets.insertNewByName(name, sheets.getCount())
        return []

    def op_recalc(self, h):
        self.doc(h)["doc"].calculateAll()
        return []

    # Text documents.
    def op_puttext(self, h, text, append):
        t = self.text(self.doc(h))
        # A line break of the text starts a new paragraph.
        text = text.replace("\r\n", "\n").replace("\n", "\r")
        if append not in ("", "0"):
            end = t.getEnd()
            t.insertString(end, text, False)
        else:
            t.setString(text)
        return []

    def op_gettext(self, h):
        return [self.text(self.doc(h)).getString()]

    def op_replace(self, h, old, new, matchcase, wholeword):
        e = self.doc(h)
        self.text(e)
        if not old:
            raise Fail(E_ARG, "nothing to replace")
        d = e["doc"].createReplaceDescriptor()
        d.SearchString = old
        d.ReplaceString = new
        d.SearchCaseSensitive = matchcase not in ("", "0")
        d.SearchWords = wholeword not in ("", "0")
        return [e["doc"].replaceAll(d)]

    def op_spellcheck(self, h, locale):
        """Counts the words the spelling checker does not know."""
        e = self.doc(h)
        text = self.text(e).getString()
        from com.sun.star.lang import Locale
        lang, _, country = locale.partition("_")
        loc = Locale(lang, country, "")
        checker = self.smgr.createInstanceWithContext("com.sun.star.linguistic2.SpellChecker", self.ctx)
        if checker is None or not checker.hasLocale(loc):
            raise Fail(E_UNSUPPORTED, "no spelling dictionary for " + locale)
        import re
        bad = [w for w in re.findall(r"\w+", text) if not w.isdigit() and not checker.isValid(w, loc, ())]
        return [len(bad)] + bad

    # Printing and macros.
    def op_print(self, h, printer, wait="1"):
        """Prints on the named printer, or on the default one; a document
        without a real printer behind it (LibreOffice then names none) is
        refused rather than "printed" to nowhere."""
        e = self.doc(h)
        try:
            if printer:
                e["doc"].setPrinter(props(Name=printer))
            name = ""
            for p in e["doc"].getPrinter():
                if p.Name == "Name":
                    name = p.Value or ""
            if not name:
                raise Fail(E_PRINT, "no printer named %s" % printer if printer else
                           "no printer: none is installed or none is the default")
            if printer and name != printer:
                raise Fail(E_PRINT, "no printer named %s" % printer)
            e["doc"].print(props(Wait=wait != "0"))
        except Fail:
            raise
        except Exception as ex:
            raise Fail(E_PRINT, "cannot print: %s" % ex)
        return []

    def op_macro(self, h, location, name, *args):
        """Runs a Basic macro of the document or of the office's own
        libraries. A document's macro runs only when the document was read
        from a trusted folder, as judged when it was opened: LibreOffice's
        macro security is not asked when a script is invoked through the
        provider, so the worker decides before anything of the document is
        touched."""
        e = self.doc(h)
        if location == "document" and not e["trusted"]:
            raise Fail(E_UNTRUSTED, "the macros of %s do not run: it does not lie in a trusted folder (%s): %s" %
                       (e["origin"] or e["path"] or "a new document", TRUSTED_SETTING, e["refused"]))
        uri = "vnd.sun.star.script:%s?language=Basic&location=%s" % (name, location)
        library = name.split(".")[0]
        try:
            if location == "document":
                libraries = e["doc"].BasicLibraries
                if libraries.hasByName(library) and not libraries.isLibraryLoaded(library):
                    libraries.loadLibrary(library)
                provider = e["doc"].getScriptProvider()
            else:
                libraries = self.smgr.createInstanceWithContext(
                    "com.sun.star.script.ApplicationScriptLibraryContainer", self.ctx)
                if libraries.hasByName(library) and not libraries.isLibraryLoaded(library):
                    libraries.loadLibrary(library)
                factory = self.smgr.createInstanceWithContext(
                    "com.sun.star.script.provider.MasterScriptProviderFactory", self.ctx)
                provider = factory.createScriptProvider("")
            script = provider.getScript(uri)
            conv = [float(a[1:]) if a[:1] == "n" else a[1:] for a in args]
            result = script.invoke(tuple(conv), (), ())[0]
        except Exception as ex:
            raise Fail(E_MACRO, "macro %s: %s" % (name, ex))
        self.macro_value = "" if result is None else result
        if isinstance(self.macro_value, bool):
            self.macro_value = int(self.macro_value)
        kind = "n" if isinstance(self.macro_value, (int, float)) else "s"
        return [kind, repr(float(self.macro_value)) if kind == "n" else str(self.macro_value)]

    # Data pilot tables -----------------------------------------------------
    # Field specs: "f", name, orientation (1 row, 2 column, 3 page, 4 data),
    # function code, subtotals, page break, descending; settings: "s", name,
    # kind (1 number format, 2 caption, 3 alignment, 20 item caption, 21 item
    # hidden, 22 field hidden, 23 blank line), text, flag, item. Fields are
    # separated by the unit separator.
    FUNCTIONS = {-4157: "SUM", -4106: "AVERAGE", -4112: "COUNT", -4136: "MAX", -4139: "MIN"}

    def op_datapilot(self, h, sheet, name, source, r1, c1, r2, c2, at_row, grand, autoformat, freeze, depth, *specs):
        from com.sun.star.table import CellAddress, CellRangeAddress
        from com.sun.star.sheet import DataPilotFieldLayoutInfo, DataPilotFieldSortInfo
        from com.sun.star.table.CellHoriJustify import LEFT
        e = self.doc(h)
        sheets = e["doc"].Sheets
        for n in (sheet, source):
            if not sheets.hasByName(n):
                raise Fail(E_SHEET, "no sheet named " + n)
        target, src = sheets.getByName(sheet), sheets.getByName(source)
        at_row, grand = int(at_row), int(grand)
        fields = [s.split("\x1f") for s in specs]
        # What stood below the heading block goes; the pilot takes its place.
        pilots = target.getDataPilotTables()
        for old in pilots.getElementNames():
            pilots.removeByName(old)
        used = target.createCursor()
        used.gotoEndOfUsedArea(False)
        last = used.getRangeAddress()
        if last.EndRow >= at_row:
            block = target.getCellRangeByPosition(0, at_row, max(last.EndColumn, 0), last.EndRow)
            block.clearContents(1023)
        target.getColumns().IsVisible = True
        target.getRows().IsStartOfNewPage = False

        d = pilots.createDataPilotDescriptor()
        r = CellRangeAddress()
        r.Sheet = src.getRangeAddress().Sheet
        r.StartRow, r.StartColumn, r.EndRow, r.EndColumn = int(r1) - 1, int(c1) - 1, int(r2) - 1, int(c2) - 1
        d.setSourceRange(r)
        d.ShowFilterButton = False
        d.ColumnGrand = grand in (1, 3)
        d.RowGrand = grand in (2, 3)
        d.GrandTotalName = GRAND_TOTAL

        def find(coll, field):
            for i in range(coll.getCount()):
                f = coll.getByIndex(i)
                if f.Name.lower() == field.lower():
                    return f
            return None

        orientations = {1: "ROW", 2: "COLUMN", 3: "PAGE", 4: "DATA"}
        row_fields = []
        blank = {f[1].lower(): f[4] == "1" for f in fields if f[0] == "s" and f[2] == "23"}
        placed = []
        for f in fields:
            if f[0] != "f":
                continue
            field = find(d.getDataPilotFields(), f[1])
            if field is None:
                continue  # a missing field leaves the step without effect
            o = int(f[2])
            field.Orientation = uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", orientations.get(o, "HIDDEN"))
            if o == 4:
                field.Function = uno.Enum("com.sun.star.sheet.GeneralFunction", self.FUNCTIONS.get(int(f[3]), "SUM"))
            elif o in (1, 2):
                auto = uno.Enum("com.sun.star.sheet.GeneralFunction", "AUTO")
                field.Subtotals = (auto,) if f[4] == "1" else ()
                if o == 1:
                    row_fields.append((f[1].lower(), f[5] == "1"))
            placed.append(f)
        for n, on in blank.items():
            field = find(d.getDataPilotFields(), n)
            if field is not None and on:
                info = DataPilotFieldLayoutInfo()
                info.LayoutMode = 0
                info.AddEmptyLines = True
                field.LayoutInfo = info
        where = CellAddress()
        where.Sheet = target.getRangeAddress().Sheet
        where.Column, where.Row = 0, at_row
        pilots.insertNewByName(name or sheet, where, d)
        pilot = pilots.getByName(name or sheet)

        # Settings of the built table.
        live = pilot.getDataPilotFields()
        for f in placed:
            if f[0] == "f" and int(f[2]) == 2 and f[6] == "1":
                field = find(live, f[1])
                info = DataPilotFieldSortInfo()
                info.Field = field.Name
                info.IsAscending = False
                info.Mode = 2  # by name
                field.SortInfo = info
        for f in fields:
            if f[0] == "s" and f[2] == "21":
                field = find(live, f[1])
                if field is None:
                    continue
                items = field.getItems()
                if items.hasByName(f[5].strip()):
                    items.getByName(f[5].strip()).IsHidden = True

        table = pilot.getOutputRangeByType(1)
        body = pilot.getOutputRangeByType(2)
        cells = target.getCellRangeByPosition(table.StartColumn, table.StartRow, table.EndColumn, table.EndRow)
        texts = cells.getDataArray()

        def relabel(old, new, columns=None):
            for i, line in enumerate(texts):
                for j, v in enumerate(line):
                    if v == old and (columns is None or table.StartColumn + j in columns):
                        target.getCellByPosition(table.StartColumn + j, table.StartRow + i).setString(new)

        hidden = []
        for f in fields:
            if f[0] != "s":
                continue
            kind, field = f[2], find(live, f[1])
            if kind == "1":
                if f[1].lower().startswith("data"):
                    area = target.getCellRangeByPosition(body.StartColumn, body.StartRow, body.EndColumn, body.EndRow)
                else:
                    area = target.getCellRangeByPosition(body.StartColumn, body.StartRow, body.EndColumn, body.EndRow) \
                        if field is not None and field.Orientation == uno.Enum(
                            "com.sun.star.sheet.DataPilotFieldOrientation", "DATA") else None
                if area is not None and f[3]:
                    area.NumberFormat = self.number_format(e["doc"], f[3])
            elif kind == "2" and field is not None:
                relabel(field.Name, f[3])
                for prefix in ("Sum", "Count", "Average", "Max", "Min"):
                    relabel("%s - %s" % (prefix, field.Name), f[3])
            elif kind == "20" and field is not None:
                relabel(f[5].strip(), f[3])
            elif kind == "22" and field is not None:
                for j in range(len(texts[0]) if texts else 0):
                    if any(line[j] == field.Name for line in texts[:3]):
                        hidden.append(table.StartColumn + j)

        # An item's subtotal is labelled in Spanish, as the grand total is.
        for i, line in enumerate(texts):
            for j, v in enumerate(line):
                if isinstance(v, str) and v.endswith(SUBTOTAL_SUFFIX) and len(v) > len(SUBTOTAL_SUFFIX):
                    target.getCellByPosition(table.StartColumn + j, table.StartRow + i).setString(
                        SUBTOTAL_PREFIX + v[:-len(SUBTOTAL_SUFFIX)])

        # Page breaks after each item of a row field: before every new label.
        for k, (n, brk) in enumerate(row_fields):
            if not brk:
                continue
            col = table.StartColumn + k
            first = True
            for row in range(body.StartRow, body.EndRow + 1):
                if target.getCellByPosition(col, row).getString():
                    if not first:
                        target.getRows().getByIndex(row).IsStartOfNewPage = True
                    first = False

        # Labels above the body start at the left; with a column field the
        # data caption row is blanked out in white.
        if body.StartRow > table.StartRow + 1:
            target.getCellRangeByPosition(body.StartColumn, body.StartRow - 2, table.EndColumn,
                                          body.StartRow - 2).HoriJustify = LEFT
        if any(f[0] == "f" and f[2] == "2" for f in placed):
            caption_row = target.getCellRangeByPosition(0, table.StartRow, table.EndColumn, table.StartRow)
            caption_row.CellBackColor = -1
            caption_row.CharColor = 0xFFFFFF
        if autoformat == "1":
            formats = self.smgr.createInstanceWithContext("com.sun.star.sheet.TableAutoFormats", self.ctx)
            names = formats.getElementNames()
            if names:
                cells.autoFormat(names[0])
        # Widths fit the rows from `depth` above the data body down (the whole
        # table when it has fewer heading rows), so that long heading lines
        # above the table do not widen its columns.
        depth = int(depth) if depth.strip() else 2
        used = target.createCursor()
        used.gotoEndOfUsedArea(False)
        end = used.getRangeAddress()
        if body.StartRow > table.StartRow + depth:
            self.fit_to(e["doc"], target, body.StartRow - depth, 0, end.EndRow, end.EndColumn)
        else:
            self.fit_to(e["doc"], target, table.StartRow, table.StartColumn, table.EndRow, table.EndColumn)
        for col in hidden:
            target.getColumns().getByIndex(col).IsVisible = False
        self.freeze(e, target, body.StartRow if freeze == "1" else 0, body.StartColumn if freeze == "1" else 0)
        e["sheet"] = target
        return [str(table.StartRow + 1), str(table.StartColumn + 1), str(body.StartRow + 1), str(body.StartColumn + 1)]

    def fit_to(self, doc, sheet, r0, c0, r1, c1):
        """Fits the widths of columns c0..c1 to the cells of rows r0..r1 only
        (LibreOffice fits a whole column): measured on a copy of the range on
        a scratch sheet, which goes again."""
        from com.sun.star.table import CellAddress
        sheets = doc.Sheets
        scratch_name, n = "brevant_fit", 0
        while sheets.hasByName(scratch_name):
            n += 1
            scratch_name = "brevant_fit%d" % n
        sheets.insertNewByName(scratch_name, sheets.getCount())
        try:
            scratch = sheets.getByName(scratch_name)
            at = CellAddress()
            at.Sheet, at.Column, at.Row = scratch.getRangeAddress().Sheet, c0, 0
            sheet.copyRange(at, sheet.getCellRangeByPosition(c0, r0, c1, r1).getRangeAddress())
            for col in range(c0, c1 + 1):
                measured = scratch.getColumns().getByIndex(col)
                measured.OptimalWidth = True
                sheet.getColumns().getByIndex(col).Width = measured.Width
        finally:
            sheets.removeByName(scratch_name)

    def freeze(self, e, sheet, row, column):
        """Freezes the sheet's panes above `row` and left of `column` (0, 0:
        none) and remembers it for the Office Open XML files written later
        (see store_panes)."""
        controller = e["doc"].getCurrentController()
        if controller:
            controller.setActiveSheet(sheet)
            controller.freezeAtPosition(column, row)
        e.setdefault("panes", {})[sheet.getName()] = (int(row), int(column))

    def op_freeze(self, h, sheet, row, column):
        """Freezes a sheet's panes at a cell (rows and columns from 1)."""
        e = self.doc(h)
        sheets = e["doc"].Sheets
        if not sheets.hasByName(sheet):
            raise Fail(E_SHEET, "no sheet named " + sheet)
        row, column = int(row), int(column)
        if row < 1 or column < 1:
            raise Fail(E_ARG, "row and column start at 1")
        self.freeze(e, sheets.getByName(sheet), row - 1, column - 1)
        return []

    def op_datapilots(self, h):
        """The names of the current sheet's pilot tables."""
        return list(self.sheet(self.doc(h)).getDataPilotTables().getElementNames())

    def op_datapilotfields(self, h, name):
        """Each field of a pilot table with its orientation (0 hidden)."""
        pilots = self.sheet(self.doc(h)).getDataPilotTables()
        if not pilots.hasByName(name):
            raise Fail(E_ARG, "no pilot table named " + name)
        codes = {"ROW": 1, "COLUMN": 2, "PAGE": 3, "DATA": 4}
        out = []
        fields = pilots.getByName(name).getDataPilotFields()
        for i in range(fields.getCount()):
            f = fields.getByIndex(i)
            out.append("%s=%d" % (f.Name, codes.get(f.Orientation.value, 0)))
        return out

    def op_refresh(self, h):
        """Refreshes every pilot table of the workbook from its source."""
        doc = self.doc(h)["doc"]
        for i in range(doc.Sheets.getCount()):
            pilots = doc.Sheets.getByIndex(i).getDataPilotTables()
            for n in pilots.getElementNames():
                pilots.getByName(n).refresh()
        return []

    def op_quit(self):
        for e in list(self.docs.values()):
            try:
                e["doc"].close(True)
            except Exception:
                pass
        self.docs.clear()
        try:
            self.desktop.terminate()
        except Exception:
            pass  # the bridge goes down with the office
        raise SystemExit(0)


# Seconds without a request after which the worker asks the bridge whether
# the office is still there before it takes the next one.
IDLE_SECONDS = 0.25

# The end of the worker -------------------------------------------------------
PR_SET_PDEATHSIG = 1
# The parent-death signal; a thread of the program that started the worker
# and ended sends it too, which is why it is told apart from a real end.
DEATH_SIGNAL = signal.SIGUSR2


class Gone(BaseException):
    """The program is gone, or the worker was told to end."""


def watch_parent(parent):
    def gone(signum, frame):
        if signum != DEATH_SIGNAL or os.getppid() != parent:
            raise Gone()
    for s in (signal.SIGTERM, signal.SIGHUP, DEATH_SIGNAL):
        signal.signal(s, gone)
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    try:
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, int(DEATH_SIGNAL), 0, 0, 0)
    except Exception:
        pass  # the end of the requests still tells
    if os.getppid() != parent:
        raise Gone()  # the program ended before the watch was set


def start_office(pipe, profile_url):
    """LibreOffice with a private profile (given as the file: URL the program
    made, so it can recognise the office by it), in a process group of its own."""
    return subprocess.Popen(
        ["soffice", "--headless", "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
         "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe,
         "-env:UserInstallation=" + profile_url],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, close_fds=True, process_group=0)


def end_office(process, seconds):
    """Waits up to `seconds` for LibreOffice to end, then kills what is left
    of its group. The launcher is reaped only afterwards: while it is not,
    the group's id cannot be anybody else's."""
    if process is None:
        return
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            if os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None:
                break
        except ChildProcessError:
            break
        time.sleep(0.05)
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    try:
        process.wait(timeout=10)
    except Exception:
        pass


def process_start(pid):
    """The process's start time and state from /proc (None when it is gone)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return fields[19], fields[0]
    except (OSError, IndexError):
        return None


def office_child(launcher):
    """The office's own process under its launcher (soffice.bin under
    oosplash), as (pid, start time), or None."""
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if int(fields[1]) == launcher:
                return int(name), fields[19]
        except (OSError, IndexError, ValueError):
            pass
    return None


def office_ended(office, process, quick=False):
    """Whether LibreOffice is gone under the worker: its launcher ended (seen
    without reaping it, see end_office), its own process ended (gone, a
    zombie or another process at its id), or (unless `quick`) the bridge to
    it is disposed."""
    try:
        if os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None:
            return True
    except ChildProcessError:
        return True
    if office.child:
        seen = process_start(office.child[0])
        if seen is None or seen[0] != office.child[1] or seen[1] in ("Z", "X"):
            return True
    if quick:
        return False
    try:
        office.desktop.getFrames().getCount()
        return False
    except Exception:
        return True


def decode_fields(raw):
    """The request's fields as texts; a field that is not UTF-8 is an
    argument error that says which one and where (the position counts the
    value's characters)."""
    fields = []
    for i, f in enumerate(raw.split(b"\t")):
        text = unescape(f.decode("utf-8", "surrogateescape"))
        bad = next((k for k, ch in enumerate(text) if "\udc80" <= ch <= "\udcff"), None)
        if bad is not None:
            what = "the operation" if i == 0 else "argument %d" % i
            raise Fail(E_ARG, "%s is not UTF-8 text (byte 0x%02X at position %d): texts reach LibreOffice only "
                       "in UTF-8" % (what, ord(text[bad]) - 0xDC00, bad + 1))
        fields.append(text)
    return fields


def main():
    pipe, parent, folder, profile_url = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    first_handle = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    out = sys.stdout.buffer

    def say(line):
        out.write((line + "\n").encode("utf-8", "replace"))
        out.flush()

    running = []  # the office, until it is ended
    opened = []  # the bridge to it, once it answered

    def finish(seconds):
        while running:
            end_office(running.pop(), seconds)

    try:
        watch_parent(parent)
        try:
            running.append(start_office(pipe, profile_url))
        except OSError as ex:
            say("err\t%d\t%s" % (E_NO_OFFICE, escape("LibreOffice (soffice) could not be started: %s" % ex)))
            return 1
        try:
            opened.append(Office(pipe, running[0], first_handle, os.path.join(folder, "documents")))
            office = opened[0]
        except Exception as ex:
            say("err\t%d\t%s" % (E_NO_OFFICE, escape("LibreOffice did not answer: %s" % ex)))
            return 1
        say("ok\tready")
        answered = time.monotonic()
        for raw in sys.stdin.buffer:
            # An office that ended while nothing was asked of it: this
            # request has done nothing, and the component asks it again of
            # a new office. The bridge is asked only after a pause (a burst
            # of requests, rows of an export, is not slowed).
            if office_ended(office, running[0], quick=time.monotonic() - answered < IDLE_SECONDS):
                say("gone\t%d\t%s" % (E_LOST, escape(OFFICE_ENDED)))
                return 0
            try:
                fields = decode_fields(raw.rstrip(b"\n"))
                values = office.do(fields[0], fields[1:])
                say("\t".join(["ok"] + [escape(v) for v in values]))
            except SystemExit:
                finish(20)
                say("ok")
                return 0
            except Exception as ex:
                failed = ex if isinstance(ex, Fail) else None
                text = str(ex) if failed else "%s: %s" % (type(ex).__name__, ex)
                if office_ended(office, running[0]):
                    # The call keeps its own code where it had one (a save
                    # that could not end is 5, the file at its name as it
                    # was); the worker ends, and the component starts a new
                    # office at the next call.
                    say("ended\t%d\t%s" % (failed.code if failed else E_LOST, escape("%s: %s" % (OFFICE_ENDED, text))))
                    return 0
                if not failed:
                    sys.stderr.write(traceback.format_exc())
                say("err\t%d\t%s" % (failed.code if failed else E_UNSUPPORTED, escape(text)))
            answered = time.monotonic()
        # The requests ended without a quit: the program is gone, and the
        # office goes with it.
        try:
            office.op_quit()
        except SystemExit:
            pass
        finish(20)
    except Gone:
        pass
    finally:
        # However the worker ends, the office and its folder end with it,
        # and so do the locks it left beside the documents it held.
        finish(0)
        for e in (opened[0].docs.values() if opened else []):
            if e["path"]:
                remove_left_lock(e["path"], profile_url)
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
