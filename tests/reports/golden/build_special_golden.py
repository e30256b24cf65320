#!/usr/bin/env python3
"""Writes the golden files of the seven special reports, byte by byte, from their
block tables. Run it from this folder after changing the fixture
(special_reports_golden_test.cpp holds the same records, listed here in the order
each report walks them)."""

from build_golden import CR, LF, FF, DATE, TIME, CANCEL_NOTICE, place, fit, block, write


class Output:
    """The output engine: page header, page footer, page length P. A block that
    would cross P goes to the next page; the footer fills the page with LFs."""

    def __init__(self, page_length, header, footer, footer_lines):
        self.p, self.header, self.footer, self.footer_lines = page_length, header, footer, footer_lines
        self.out, self.page, self.used = CR, 0, 0  # the opening report's CR
        self.page_header()

    def page_header(self):
        self.page += 1
        self.out += self.header(self.page)
        self.used = 0

    def page_footer(self):
        fill = self.p - self.used if self.used <= self.p else 0
        self.out += CR + LF * fill + self.footer
        self.used += fill + self.footer_lines

    def print(self, *lines):
        """A designed block; no lines at all is the zero-line block, one CR."""
        if lines and self.used + len(lines) > self.p:
            if self.used <= self.p:
                self.page_footer()
            self.page_header()
        self.out += block(*lines) if lines else CR
        self.used += len(lines)

    def close(self):
        self.page_footer()
        return self.out


FORM_FEED_FOOTER = CR + LF + CR + FF + CR


def first_line(page):
    return place((1, "Date:"), (7, DATE), (16, TIME), (72, "Page:"), (78, str(page).rjust(3)))


def amount(value, width):
    """n,nnn.nn of a whole amount, blank when 0, asterisks when too wide."""
    text = "" if value == 0 else f"{value:,}.00"
    return text.rjust(width) if len(text) <= width else "*" * width


def users(n):
    return str(n).rjust(3) if n else "   "


# The fixture: categories DB, WP, UT; publishers BORLAND and msoft; systems/users
# 1STFLOOR, ACCT01, lab. Packages in nickname order:
# nickname, product, version, licence text, users, publisher, registration no.,
# date, cost, vendor, category
PACKAGES = [
    ("dbase", "dBASE IV", "1.5", "Corp", 25, "BORLAND", "DB4-99887766", "03/05/93", 795, "SOFTWHSE", "DB"),
    ("NOCAT", "Loose Ends", "", "Other", 3, "", "", "        ", 10, "", ""),
    ("paradox", "Paradox", "4.5", "Net", 5, "BORLAND", "PDX-1", "        ", 2500, "SOFTWHSE", "DB"),
    ("QUATTRO", "Quattro Pro", "4.0", "", 1, "borland", "QP-555", "12/31/92", 1234, "", "gr"),
    ("WP51", "WordPerfect", "5.1", "Site", 0, "WPCORP", "WP-123456", "        ", 0, "EGGHEAD", "WP"),
]
PUBLISHERS = {
    "BORLAND": ("Borland International", "(408) 438-8400", "(408) 438-5300", "(408) 438-8696",
                "(408) 439-9096"),
    "MSOFT": ("Microsoft Corporation", "800-426-9400", "206-454-2030", "", ""),
}
SYSTEMS = {"1STFLOOR": "First Floor Printer Room", "ACCT01": "Accounting PC", "LAB": "Laboratory Server"}


def package(nickname):
    return next((p for p in PACKAGES if p[0].upper() == nickname.upper()), None)


def publisher(nickname):
    return PUBLISHERS.get(nickname.upper(), ("", "", "", "", ""))


# --- Cross-reference reports -------------------------------------------------

def cross_reference(title, title_col, code_col, name_col, groups):
    """groups: (group name, [(code, name)]) in the order walked."""
    out = Output(54, lambda page: block(first_line(page), place((title_col, title)), "-" * 80, None),
                 FORM_FEED_FOOTER, 1)
    for name, details in groups:
        out.print(fit(name, 30), "-" * 30)
        for code, text in details:
            out.print(place((code_col, fit(code, 8)), (name_col, fit(text, 30))))
        out.print(None)
    out.print()
    return out.close()


def swregrc(groups=None):
    # By category: an empty code first; "gr" is not on file; UT has no software.
    groups = groups or [("", [("NOCAT", "Loose Ends")]),
                        ("Data Base", [("dbase", "dBASE IV"), ("paradox", "Paradox")]),
                        ("", [("QUATTRO", "Quattro Pro")]),
                        ("Word Processing", [("WP51", "WordPerfect")])]
    return cross_reference("Software by Categories", 30, 20, 30, groups)


def swregrp(groups=None):
    # By publisher: "borland" and "BORLAND" are one key value and one group; WPCORP
    # is not on file; msoft has no software.
    groups = groups or [
        ("", [("NOCAT", "Loose Ends")]),
        ("Borland International", [("dbase", "dBASE IV"), ("QUATTRO", "Quattro Pro"), ("paradox", "Paradox")]),
        ("", [("WP51", "WordPerfect")]),
    ]
    return cross_reference("Software by Publishers", 30, 20, 30, groups)


# Installations (software, system) in BY_SYSTEMID order; GONE is no package and
# NOUSER no system/user; "acct01" is ACCT01 in another case.
INSTALLATIONS = [("paradox", "1STFLOOR"), ("dbase", "ACCT01"), ("QUATTRO", "acct01"), ("WP51", "ACCT01"),
                 ("dbase", "lab"), ("GONE", "lab"), ("WP51", "NOUSER")]


def grouped(rows, key):
    groups = []
    for row in rows:
        if not groups or groups[-1][0].upper() != key(row).upper():
            groups.append((key(row), []))
        groups[-1][1].append(row)
    return groups


def product(nickname):
    p = package(nickname)
    return p[1] if p else ""


def swusers(installations=INSTALLATIONS):
    by_software = sorted(installations, key=lambda i: (i[0].upper(), i[1].upper()))
    return cross_reference("System/Users by Software", 29, 22, 31, [
        (product(software), [(system, SYSTEMS.get(system.upper(), "")) for _, system in rows])
        for software, rows in grouped(by_software, lambda i: i[0])] or [("", [])])


def swuseru(installations=INSTALLATIONS):
    return cross_reference("Software by System/Users", 29, 22, 31, [
        (SYSTEMS.get(system.upper(), ""), [(software, product(software)) for software, _ in rows])
        for system, rows in grouped(installations, lambda i: i[1])] or [("", [])])


# --- Support listings ----------------------------------------------------------

def telephones(nickname):
    _, sales, support, fax, bbs = publisher(nickname)
    return place((5, "Sales:"), (11, fit(sales, 12)), (25, "Support:"), (33, fit(support, 12)),
                 (47, "Fax:"), (51, fit(fax, 12)), (65, "BBS:"), (69, fit(bbs, 12)))


def swsupls(packages=PACKAGES):
    out = Output(56, lambda page: block(first_line(page), place((27, "Software Support by Software")), "-" * 80),
                 FF + CR + CR, 0)
    for nick, prod, version, licence, n, pub, regno, *_ in packages:
        out.print(None,
                  place((1, fit(prod, 30)), (32, "Version:"), (41, fit(version, 10)), (52, "License :"),
                        (62, fit(licence, 5)), (68, "Users:"), (75, users(n))),
                  place((3, "Registration #"), (18, fit(regno, 20))))
        out.print(place((3, "Publisher:"), (14, fit(publisher(pub)[0], 30))), telephones(pub))
        out.print(None)
    out.print()
    return out.close()


def swsuplu(systems):
    """systems: the system ids that pass the limits, in the order walked."""
    out = Output(54, lambda page: block(first_line(page), place((26, "Software Support by System/User")), None,
                                        "-" * 80),
                 FORM_FEED_FOOTER, 1)
    for i, (system, rows) in enumerate(systems):
        out.print(place((1, "System/User:"), (14, fit(SYSTEMS.get(system.upper(), ""), 30))), "-" * 80)
        for software, _ in rows:
            p = package(software) or ("", "", "", "", 0, "", "")
            _, prod, version, licence, n, pub, regno = p[:7]
            out.print(None,
                      place((1, fit(prod, 30)), (33, "Version:"), (42, fit(version, 10)), (54, "License:"),
                            (63, fit(licence, 5)), (70, "Users:"), (77, users(n))),
                      place((3, "Registration #"), (18, fit(regno, 20))),
                      place((3, "Publisher:"), (14, fit(publisher(pub)[0], 30))),
                      telephones(pub))
            out.print()
            out.print(None)
        out.print(None)
        if i < len(systems) - 1:  # every system/user starts a page; the last adds none
            out.page_footer()
            out.page_header()
    out.print()
    return out.close()


def swsuplu_within(low, high):
    return swsuplu([g for g in grouped(INSTALLATIONS, lambda i: i[1]) if low <= g[0].upper() <= high])


# --- Valuation listing -----------------------------------------------------------

def swregrv(packages=PACKAGES, cancelled=False):
    out = Output(52, lambda page: block(
        first_line(page), place((28, "Software Valuation Listing")), None,
        place((10, "Software                       Version     Vendor      Date       Value")), "-" * 80, None),
        FORM_FEED_FOOTER, 1)
    total = 0
    for nick, prod, version, _, _, _, _, date, cost, vendor, _ in packages:
        out.print(place((1, fit(nick, 8)), (10, fit(prod, 30)), (41, fit(version, 10)), (53, fit(vendor, 8)),
                        (63, date), (73, amount(cost, 8))))
        total += cost
    total_text = "$" + f"{total:,}.00"
    total_text = total_text.rjust(10) if len(total_text) <= 10 else "*" * 10
    out.print(place((71, "-" * 10)), place((55, "Report Total"), (71, total_text)), place((71, "=" * 10)))
    return out.close() + (CANCEL_NOTICE if cancelled else "")


# --- Pages filled to their length --------------------------------------------------

def numbered(prefix, n):
    return [f"{prefix}{i:02d}" for i in range(1, n + 1)]


def generated_package(nick, cost=0):
    return (nick, "Product " + nick, "1.0", "", 0, "", "", "        ", cost, "", "")


GOLDEN = [
    ("swregrc", swregrc),
    ("swregrp", swregrp),
    ("swusers", swusers),
    ("swuseru", swuseru),
    ("swsupls", swsupls),
    ("swregrv", swregrv),
    # An empty file: one group with a blank name, its footer, the end line; the
    # name is blank also where a record with a blank code is on the group's file.
    ("swregrc_empty", lambda: swregrc([("", [])])),
    ("swregrp_empty", lambda: swregrp([("", [])])),
    ("swusers_empty", lambda: swusers([])),
    ("swuseru_empty", lambda: swuseru([])),
    ("swregrv_empty", lambda: swregrv([])),
    # Blank limits bound nothing: 1STFLOOR begins with a digit; NOUSER is on no file.
    ("swsuplu", lambda: swsuplu_within("", "\xff")),
    # Limits typed in either case; the second system starts page 2.
    ("swsuplu_range", lambda: swsuplu_within("ACCT01", "LAB     ")),
    # Limits that pass nothing: no group blocks at all.
    ("swsuplu_none", lambda: swsuplu([])),
    # Ctrl-Esc while the third package is read: the total of the first two.
    ("swregrv_cancelled", lambda: swregrv(PACKAGES[:2], cancelled=True)),
    # 52 installations on one system: header and details fill the 54 lines of page
    # 1 exactly; the group footer starts page 2.
    ("swuseru_full_page", lambda: swuseru([(n, "S") for n in numbered("P", 52)])),
    # One system/user with nine packages: eight take 50 of the 54 lines, the ninth
    # moves whole to page 2, under no system/user header of its own.
    ("swsuplu_long_system", lambda: swsuplu([("S", [(n, "S") for n in numbered("P", 9)])])),
    # Nine packages take 54 of the 56 lines; the tenth moves whole to page 2.
    ("swsupls_two_pages", lambda: swsupls([generated_package(n) for n in numbered("P", 10)])),
    # 52 details fill page 1; the total block moves whole to page 2, its total of
    # 103,948.00 too wide for its picture.
    ("swregrv_full_page", lambda: swregrv([generated_package(n, 1999) for n in numbered("P", 52)])),
]

if __name__ == "__main__":
    write(GOLDEN)
