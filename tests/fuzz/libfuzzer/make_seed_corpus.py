#!/usr/bin/env python3
"""Fills a seed corpus for the fuzz target with every .vn file of tests/ and
examples/ in each mode, one file per distinct input, named by its hash as
libFuzzer names its own corpus entries."""
import argparse
import hashlib
import pathlib

from fuzz_input import MODES, make_input

ROOT = pathlib.Path(__file__).resolve().parents[3]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("corpus", type=pathlib.Path, help="directory to fill")
    corpus = parser.parse_args().corpus
    corpus.mkdir(parents=True, exist_ok=True)
    sources = sorted((ROOT / "tests").rglob("*.vn")) + sorted((ROOT / "examples").rglob("*.vn"))
    for source in sources:
        for mode in MODES:
            data = make_input(mode, source.read_bytes())
            (corpus / hashlib.sha1(data).hexdigest()).write_bytes(data)
    print(f"{len(sources)} sources in {len(MODES)} modes in {corpus}")


if __name__ == "__main__":
    main()
