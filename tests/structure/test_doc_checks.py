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
    echo not runnable
    ```

    ```sh runnable
    echo one
    echo two
    ```

    It prints:

    ```text expect
    one
    ```

    ```sh runnable
    echo lonely
    ```

    ```sh runnable
    echo three
    ```
    ```text expect
    th*
    ```
    """)


class Examples(unittest.TestCase):
    def test_only_runnable_fences_count_and_each_takes_the_expect_block_after_it(self):
        found = check_doc_examples.examples(PAGE)
        self.assertEqual([(commands, expected) for _, commands, expected in found],
                         [("echo one\necho two", ["one"]), ("echo lonely", None), ("echo three", ["th*"])])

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
    def check(self, text):
        with tempfile.TemporaryDirectory() as folder:
            os.mkdir(os.path.join(folder, "build"))
            os.mkdir(os.path.join(folder, "tests"))
            page = os.path.join(folder, "page.md")
            with open(page, "w", encoding="utf-8") as handle:
                handle.write(text)
            return check_doc_examples.check_page(page, os.path.join(folder, "build"), folder, 30)

    def test_a_page_reports_missing_lines_failed_commands_and_examples_without_expectations(self):
        count, failures = self.check(PAGE + "```sh runnable\nfalse\n```\n```text expect\nx\n```\n")
        self.assertEqual(count, 4)
        self.assertEqual(len(failures), 2, failures)
        self.assertIn('without a "text expect" block', failures[0])
        self.assertIn("exit status 1", failures[1])

    def test_an_example_runs_in_a_scratch_folder_with_its_own_root(self):
        count, failures = self.check("```sh runnable\ntest -d build && test -d tests && test -d \"$ZARVO_ROOT\"\n"
                                     "echo \"root $ZARVO_ROOT\"\n```\n```text expect\nroot */root\n```\n")
        self.assertEqual((count, failures), (1, []))

    def test_a_line_not_printed_fails(self):
        _, failures = self.check("```sh runnable\necho 1.3.1.3\n```\n```text expect\n1.3.1.4\n```\n")
        self.assertEqual(len(failures), 1)
        self.assertIn("not printed:\n  1.3.1.4", failures[0])


class Names(unittest.TestCase):
    def test_a_name_missing_from_every_page_is_reported(self):
        pages = {"README.md": "`--wells` and ZARVO_ROOT", "docs/a.md": "the \"Plot 1\" gate"}
        self.assertEqual(check_readme_names.missing(["--wells", '"Plot 1"', "ZARVO_SIM_PLATE"], pages),
                         ["ZARVO_SIM_PLATE"])


if __name__ == "__main__":
    unittest.main()
