#!/usr/bin/env python3
"""Adds or updates English texts in resources/translations/kestrovane_en.ts.

Usage: scripts/add_texts.py key "English text" [key "text" ...]
Messages stay sorted by key; the file is locked while it is rewritten, so several people can run this at once.
"""
import fcntl
import os
import sys
import xml.etree.ElementTree as ET

TS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "translations", "kestrovane_en.ts")


def main(argv):
    if len(argv) % 2 != 0 or not argv:
        sys.exit(__doc__)
    pairs = dict(zip(argv[0::2], argv[1::2]))
    with open(TS + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        tree = ET.parse(TS)
        context = tree.getroot().find("context")
        messages = {m.get("id"): m for m in context.findall("message")}
        for key, text in pairs.items():
            message = messages.get(key)
            if message is None:
                message = ET.SubElement(context, "message", id=key)
                ET.SubElement(message, "source").text = key
                ET.SubElement(message, "translation")
                messages[key] = message
            message.find("translation").text = text
        for m in context.findall("message"):
            context.remove(m)
        for key in sorted(messages):
            context.append(messages[key])
        ET.indent(tree, space="    ")
        with open(TS + ".tmp", "w", encoding="utf-8") as out:
            out.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
            out.write(ET.tostring(tree.getroot(), encoding="unicode"))
            out.write("\n")
        os.replace(TS + ".tmp", TS)


if __name__ == "__main__":
    main(sys.argv[1:])
