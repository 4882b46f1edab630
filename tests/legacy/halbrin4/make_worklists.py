"""Writes the CD3/CD4 harness worklists beside this script with the independent worklist writer:
mixed.zwl (tube T01 CD4 x1, well A01 CD4 x2, well A02 CD8 x1, mixer on, wash interval 12), wrong.zwl (the
same containers in a single-pair expression worklist) and beta.zwl (format version 1)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import worklist_reader  # noqa: E402

WELLS = {"A01": {"id": "P-17", "lot": "L4401", "expiry": "31-DEC-2027", "reagent": "CD4", "replicates": 2},
         "A02": {"id": "P-18", "lot": "L8802", "expiry": "30-JUN-2027", "reagent": "CD8"}}
TUBES = {"T01": {"id": "Control", "lot": "L4400", "expiry": "15-MAR-2027", "reagent": "CD4"}}

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    worklist_reader.write_halbrin4(os.path.join(out, "mixed.zwl"), WELLS, TUBES)
    worklist_reader.write_halbrin4(os.path.join(out, "wrong.zwl"), WELLS, TUBES, assay=1)
    worklist_reader.write_halbrin4(os.path.join(out, "beta.zwl"), WELLS, TUBES, version=1)
