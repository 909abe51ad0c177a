#!/usr/bin/python3
# Keeps the columns of the formats 8, 16, 61, 80 and 212 (signals 0, 1, 2, 3, 5)
# of the shared data's binformats-expected.txt.gz (WFDB tools' output) as
# binformats_expected.txt beside this script.
import gzip, os

here = os.path.dirname(os.path.abspath(__file__))
src = os.path.join(here, "../../../../shared/data/mitdb/binformats-expected.txt.gz")
keep = [0, 1, 2, 3, 5]
with gzip.open(src, "rt") as f, open(os.path.join(here, "binformats_expected.txt"), "w") as out:
    out.write("# fmt8 fmt16 fmt61 fmt80 fmt212\n")
    for line in f:
        cols = line.split()
        out.write(" ".join(cols[i] for i in keep) + "\n")
