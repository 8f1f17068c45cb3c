#!/usr/bin/env python3
"""Builds the program's HTML help "Tovix.chm" from the pages in en/ and ja/ with chmcmd.

The English pages are ASCII; the Japanese ones are kept in UTF-8 here and go into the help file in
Shift-JIS (code page 932), the code page of the help file's language. The contents list both
languages, each under its own heading, in the order of PAGES.

usage: build_chm.py SOURCE_DIR OUTPUT_CHM WORK_DIR
"""
import html
import os
import re
import shutil
import subprocess
import sys

PAGES = ["index.html", "windows.html", "menus.html", "keys.html", "setting.html", "concat.html",
         "howto.html", "about.html"]
LANGUAGES = [("en", "English", "ascii"), ("ja", "日本語", "cp932")]


def title_of(text):
    m = re.search(r"<title>(.*?)</title>", text, re.S)
    if not m:
        raise SystemExit("a help page without a title")
    return html.unescape(m.group(1)).strip()


def entry(name, local):
    return ('<li><object type="text/sitemap"><param name="Name" value="%s">'
            '<param name="Local" value="%s"></object>\n' % (html.escape(name), local))


def main(source, output, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    files = ["help.css"]
    shutil.copy(os.path.join(source, "help.css"), work)
    toc = ['<html><head><meta charset="shift_jis"></head><body><ul>\n']
    for folder, heading, encoding in LANGUAGES:
        os.makedirs(os.path.join(work, folder))
        toc.append('<li><object type="text/sitemap"><param name="Name" value="%s"></object>\n<ul>\n'
                   % heading)
        for page in PAGES:
            with open(os.path.join(source, folder, page), encoding="utf-8") as f:
                text = f.read()
            with open(os.path.join(work, folder, page), "w", encoding=encoding, newline="\r\n") as f:
                f.write(text)
            title = title_of(text)
            toc.append(entry(title.split(": ", 1)[-1], folder + "/" + page))
            files.append(folder + "/" + page)
        toc.append("</ul>\n")
    toc.append("</ul></body></html>\n")
    with open(os.path.join(work, "toc.hhc"), "w", encoding="cp932", newline="\r\n") as f:
        f.write("".join(toc))
    project = ["[OPTIONS]", "Compiled file=Tovix.chm", "Contents file=toc.hhc",
               "Default topic=en/index.html", "Title=Tovix Help", "Language=0x411 Japanese", "",
               "[FILES]"] + files
    with open(os.path.join(work, "Tovix.hhp"), "w", encoding="ascii", newline="\r\n") as f:
        f.write("\n".join(project) + "\n")
    with open(os.path.join(work, "chmcmd.log"), "wb") as log:
        rc = subprocess.run(["chmcmd", "--no-html-scan", "Tovix.hhp"], cwd=work, stdout=log,
                            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL).returncode
    built = os.path.join(work, "Tovix.chm")
    if rc != 0 or not os.path.isfile(built):
        sys.stderr.write(open(os.path.join(work, "chmcmd.log"), errors="replace").read())
        raise SystemExit("chmcmd failed")
    shutil.copy(built, output)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
