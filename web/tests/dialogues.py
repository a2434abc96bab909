#!/usr/bin/python3
"""Prints, as JSON, generated dialogues (those of compare_backends.py) and the native program's
transcripts of each: [{input, status, stdout, stderr}], the streams as text of one character
per byte. The browser tests run each through the page's program and compare.

    dialogues.py PROGRAM COUNT SEED
"""

import concurrent.futures
import json
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import compare_backends  # noqa: E402


def main():
    program, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    texts = [compare_backends.dialogue(random.Random(seed * 1000003 + i)) for i in range(count)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 2)) as pool:
        runs = list(pool.map(lambda text: compare_backends.run([program], text), texts))
    json.dump([{"input": text, "status": status, "stdout": out.decode("latin-1"),
                "stderr": err.decode("latin-1")} for text, (status, out, err) in zip(texts, runs)],
              sys.stdout)


if __name__ == "__main__":
    main()
