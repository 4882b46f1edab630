"""The manuals' checkers: which fences are runnable examples, how their expected lines match, and what a run
of a page reports."""

import os
import tempfile
import textwrap
import unittest

import check_doc_examples
import check_readme_names

PAGE = textwrap.dedent("""\
    Intro.

    ```sh
    echo one
    echo two > two.txt
    ```

    It prints:

    ```text expect
    one
    ```

    ```sh placeholder
    tool IN.zwl OUT.zwl
    ```

    ```sh runnable
    cat two.txt
    ```
    ```text expect
    tw*
    ```

    ```sh suite
    ninja -C build
    ```

    ```cmake
    not a command
    ```
    """)


class Examples(unittest.TestCase):
    def test_every_sh_fence_counts_and_each_takes_the_expect_block_after_it(self):
        found = check_doc_examples.examples(PAGE)
        self.assertEqual([(commands, expected, kind) for _, commands, expected, kind in found],
                         [("echo one\necho two > two.txt", ["one"], "run"), ("tool IN.zwl OUT.zwl", None, "placeholder"),
                          ("cat two.txt", ["tw*"], "run"), ("ninja -C build", None, "suite")])

    def test_expected_lines_match_whole_lines_in_order(self):
        output = "library libA.so version 1.2\nsession /tmp/x/s.fcs data sets 2\ndone\n"
        cases = [
            (["library libA.so version 1.2", "done"], []),
            (["session */s.fcs data sets 2"], []),
            (["library libA.so version 1"], ["library libA.so version 1"]),  # a prefix is not the line
            (["done", "library libA.so version 1.2"], ["library libA.so version 1.2"]),  # order counts
        ]
        for expected, missing in cases:
            with self.subTest(expected=expected):
                self.assertEqual(check_doc_examples.unmatched(expected, output), missing)


class Pages(unittest.TestCase):
    def check(self, text, rounds=1):
        with tempfile.TemporaryDirectory() as folder:
            for name in ("build", "tests", "tools", "bench"):
                os.mkdir(os.path.join(folder, name))
            page = os.path.join(folder, "page.md")
            with open(page, "w", encoding="utf-8") as handle:
                handle.write(text)
            return check_doc_examples.check_page(page, os.path.join(folder, "build"), folder, 30, rounds=rounds)

    def test_a_block_that_stands_in_its_own_way_fails_its_second_run_in_the_same_folder(self):
        ran, kept, failures = self.check("```sh\nmkdir made\n```\n```sh\nmkdir -p again\n```\n```sh suite\nx\n```\n",
                                         rounds=2)
        self.assertEqual((ran, kept, len(failures)), (2, 1, 1), failures)
        self.assertIn("page.md:1 (run 2 in the same folder): exit status 1", failures[0])

    def test_a_page_runs_its_blocks_in_order_in_one_folder_and_keeps_the_placeholders_and_suite(self):
        self.assertEqual(self.check(PAGE), (2, 2, []))

    def test_a_failed_block_a_missing_line_and_an_unknown_kind_are_reported_and_the_page_goes_on(self):
        ran, kept, failures = self.check("```sh\nfalse\n```\n```sh\necho 1.3.1.3\n```\n```text expect\n1.3.1.4\n```\n"
                                         "```sh later\necho x\n```\n")
        self.assertEqual((ran, kept, len(failures)), (2, 1, 3), failures)
        self.assertIn("exit status 1", failures[0])
        self.assertIn("not printed:\n  1.3.1.4", failures[1])
        self.assertIn('unknown kind "sh later"', failures[2])

    def test_a_page_has_its_links_and_its_own_root(self):
        ran, kept, failures = self.check("```sh\ntest -d build && test -d tests && test -d tools && test -d bench\n"
                                         "echo \"root $ZARVO_ROOT\"\n```\n```text expect\nroot */root\n```\n")
        self.assertEqual((ran, kept, failures), (1, 0, []))


class Names(unittest.TestCase):
    def test_a_name_missing_from_every_page_is_reported(self):
        pages = {"README.md": "`--wells` and ZARVO_ROOT", "docs/a.md": "the \"Plot 1\" gate"}
        self.assertEqual(check_readme_names.missing(["--wells", '"Plot 1"', "ZARVO_SIM_PLATE"], pages),
                         ["ZARVO_SIM_PLATE"])


if __name__ == "__main__":
    unittest.main()
