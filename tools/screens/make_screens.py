#!/usr/bin/env python3
"""Writes the twelve shipped pictures as data/screens/*.ans (a development script: the .ans
files are the shipped source; run it again only to redraw them).

    python3 tools/screens/make_screens.py data/screens
"""
import os
import random
import sys

from screenlib import *
from gallery import *
import portraits
import titles


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'data/screens'
    pictures = dict(portraits.ALL)
    pictures.update(titles.ALL)
    for name, build in pictures.items():
        data = build().encode()
        with open(os.path.join(out, name + '.ans'), 'wb') as f:
            f.write(data)
        print('%-8s %5d bytes' % (name, len(data)))


if __name__ == '__main__':
    main()
