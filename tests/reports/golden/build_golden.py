#!/usr/bin/env python3
"""Writes the golden listings of the test fixture, byte by byte, from the block
tables of the file listings. Run it from this folder after changing the fixture
(listings_golden_test.cpp holds the same records); the test compares against the
files it writes. build_special_golden.py does the same for the special reports
with the helpers here."""

CR, LF, FF = "\r", "\n", "\f"


def place(*texts):
    """One printed line: each (column, text) at its column, blanks between."""
    line = ""
    for col, text in texts:
        line = line.ljust(col - 1)
        line = line[: col - 1] + text + line[col - 1 + len(text):]
    return line


def fit(text, width):
    return text[:width].ljust(width)


def block(*lines):
    """Line ends: after a line that is not the last, one LF per line advanced, then
    CR; after the last, CR, its LFs, CR. None stands for an empty line."""
    runs = []
    for i, line in enumerate(lines):
        if line is None and i > 0:
            runs[-1][1] += 1
        else:
            runs.append([line or "", 1])
    out = ""
    for i, (text, lfs) in enumerate(runs):
        out += text + (LF * lfs + CR if i < len(runs) - 1 else CR + LF * lfs + CR)
    return out


DATE, TIME = "03/05/93", " 2:07PM"


def first_header_line(page):
    return place((1, "Date:"), (7, DATE), (16, TIME), (73, "Page"), (78, str(page).rjust(3)))


def footer(used, page_length):
    return CR + LF * (page_length - used) + CR + LF + CR + FF + CR


CATS = [("DB", "Data Base"), ("gr", "Graphics"), ("UT", "Utilities"), ("WP", "Word Processing")]
CANCEL_NOTICE = "*" * 22 + CR + LF + "*  REPORT CANCELLED  *" + CR + LF + "*" * 22 + CR + LF + FF + CR + LF


def swcatl(cats=CATS):
    out = CR + block(first_header_line(1), place((29, "Software Category Codes")), None,
                     place((23, "Code Description")), "-" * 80, None)
    for code, desc in cats:
        out += block(place((24, fit(code, 2)), (28, fit(desc, 30))))
    return out + CR + footer(len(cats), 52)


def swusel():
    uses = [("ACCT01", "Accounting PC"), ("lab", "Laboratory Server"), ("ZED", "")]
    out = CR + block(first_header_line(1), place((31, "System/Users Listing")), None,
                     place((22, "SystemID Description")), "-" * 80, None)
    for sysid, desc in uses:
        out += block(place((22, fit(sysid, 8)), (31, fit(desc, 30))))
    return out + CR + footer(len(uses), 52)


PUBS = [
    # nickname, name, address 1, address 2, city, state, zip, sales, support, fax, bbs
    ("BORLAND", "Borland International", "1800 Green Hills Road", "P.O. Box 660001", "Scotts Valley",
     "CA", "95066-0001", "(408) 438-8400", "(408) 438-5300", "(408) 438-8696", "(408) 439-9096"),
    ("msoft", "Microsoft Corporation", "One Microsoft Way", "", "Redmond", "WA", "98052",
     "800-426-9400", "206-454-2030", "", ""),
]


def swpubl():
    out = CR + block(first_header_line(1), place((33, "Publisher Listing")), "-" * 80, None)
    for nick, name, a1, a2, city, state, zip_, sales, support, fax, bbs in PUBS:
        out += block(
            place((1, fit(nick, 8)), (13, fit(name, 30)), (49, "Telephone:  Sales"), (69, fit(sales, 12))),
            place((13, fit(a1, 30)), (61, "Support"), (69, fit(support, 12))),
            place((13, fit(a2, 30)), (61, "Fax"), (69, fit(fax, 12))),
            place((13, fit(city, 18)), (32, fit(state, 2)), (35, fit(zip_, 10)), (61, "BBS"), (69, fit(bbs, 12))),
            None, None)
    return out + CR + footer(6 * len(PUBS), 54)


def swregl():
    # In key order; the looked-up publisher and category, the licence text, and the
    # users, date and cost as printed.
    regs = [
        ("dbase", "dBASE IV", "1.5", "Borland International", "Data Base", "DB4-99887766", "Corp", " 25",
         "03/05/93", "SOFTWHSE", "  795.00"),
        ("QUATTRO", "Quattro Pro", "4.0", "Borland International", "Graphics", "QP-555", "", "  1",
         "12/31/92", "", "1,234.00"),
        ("WP51", "WordPerfect", "5.1", "", "", "WP-123456", "Site", "   ", "        ", "EGGHEAD", "        "),
    ]
    out = CR + block(first_header_line(1), place((27, "Software Registration Listing")), "-" * 80)
    for nick, product, version, pub, cat, regno, lic, users, date, vendor, cost in regs:
        out += block(None, place((1, fit(nick, 8)), (10, fit(product, 30)), (41, fit(version, 10))))
        out += block(
            place((4, "Publisher:"), (15, fit(pub, 30))),
            place((4, "Category:"), (14, fit(cat, 30))),
            place((4, "Registration #:"), (20, fit(regno, 20)), (42, "License:"), (51, fit(lic, 5)),
                  (58, "Users:"), (65, users)),
            place((4, "Purchase Date:"), (19, date), (29, "Vendor:"), (37, fit(vendor, 8)),
                  (47, "Replacement: $"), (61, cost)))
        out += CR
    return out + CR + footer(6 * len(regs), 55)


GOLDEN = [
    ("swcatl", swcatl),
    ("swpubl", swpubl),
    ("swregl", swregl),
    ("swusel", swusel),
    # An empty file: the opening CR, the page 1 header, the end line, a footer that
    # fills the page.
    ("swcatl_empty", lambda: swcatl([])),
    # Ctrl-Esc while the second record is read: it is not printed.
    ("swcatl_cancelled", lambda: swcatl(CATS[:1]) + CANCEL_NOTICE),
]

def write(goldens):
    for name, build in goldens:
        with open(name + ".txt", "w", newline="", encoding="latin-1") as f:
            f.write(build())


if __name__ == "__main__":
    write(GOLDEN)
