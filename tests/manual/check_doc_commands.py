#!/usr/bin/env python3
"""Runs every command the documents show for the tools, as a reader would.

    check_doc_commands.py SOURCE_DIR BUILD_DIR

The commands are read from the `sh` code blocks of the manual's renderer
chapter and of the README, so that an example that stops working, or a new
one, is noticed. Each runs in a scratch folder that holds the files a reader
is expected to have (DI recordings from the project's test-signal generator,
a response file from the manual's response generator); the only changes made
to a command are the path substitutions of PATHS. A command passes when it
ends with status 0 and every file and folder it names exists afterwards (for a
batch, one output per input in the output folder).

Commands that build or install the project, or that measure it, are not run:
EXCLUDED says why for each. A command that is neither run nor excluded fails
the test. The editor's window commands wait for the user to close the window;
they run on a private Xvfb with `--run-for 1` standing in for the user (and
are skipped, with exit status 77, where Xvfb is missing).
"""

import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

DOCUMENTS = ["docs/manual/09-renderer.md", "README.md"]

# Command prefixes that are not run, and why.
EXCLUDED = [
    ("tools/demo.sh", "installs packages and builds the project"),
    ("tools/test.sh", "installs packages and builds and runs every test"),
    ("tools/package.sh", "builds the release packages"),
    ("tools/build-windows.sh", "installs the cross compiler and builds for Windows"),
    ("tools/wine-check.sh", "builds for Windows and runs under Wine"),
    ("cmake ", "configures, builds or installs the project"),
    ("ctest ", "runs the test suite this test is part of"),
    ("build/bench/selvarine/selvarine-bench", "benchmarks take minutes and are measured apart from the tests"),
]

# The tools' options that take a value, to tell the inputs of a batch apart.
VALUE_OPTIONS = {
    "--plugin", "--program", "--set", "--rate", "--block", "--tempo", "--tail", "--normalize", "--chunk-in",
    "--chunk-out", "--preset", "--bank", "--save-preset", "--save-bank", "--ir", "-o", "--out-dir", "--jobs",
    "--idle-hz", "--input", "--snapshot", "--response", "--open-menu", "--host-program", "--run-for",
}
# Names of files a command reads or writes.
FILE_NAME = re.compile(r"\.(wav|flac|aiff|ogg|sxp|sxb|chunk|png|so)$")

SECONDS = "1"           # length of each generated recording
COMMAND_TIMEOUT = 120   # seconds for one command
WINDOW_RUN = "1"        # seconds a window command stays open


def code_blocks(text):
    """The `sh` code blocks of a Markdown text, as lists of lines."""
    return [block.splitlines() for block in re.findall(r"^```sh\n(.*?)^```", text, re.S | re.M)]


def commands(lines):
    """Commands of a block: continuation lines joined, comments removed."""
    result, pending = [], ""
    for line in lines:
        if line.rstrip().endswith("\\"):
            pending += line.rstrip()[:-1] + " "
            continue
        line = pending + line
        pending = ""
        words = shlex.split(line, comments=True)
        if words:
            result.append(words)
    return result


class Run:
    def __init__(self, source, build, scratch):
        self.source = source
        self.build = build
        self.scratch = scratch
        self.tools = os.path.join(build, "tools")
        self.variables = {}
        self.display = None
        self.xvfb = None
        self.skipped = []
        plugin = os.path.join(build, "vst", "OrvandelSelvarine.so")
        self.paths = [  # what the documents write -> where it is here
            ("build-release/tools/", self.tools + "/"),
            ("build/tools/", self.tools + "/"),
            ("/path/to/OrvandelSelvarine.so", plugin),
            ("/path/to/cab.wav", os.path.join(scratch, "my-cab.wav")),
        ]

    def make_inputs(self):
        """The recordings and the response file the examples take."""
        signal = os.path.join(self.tools, "selvarine-test-signal")
        for name in ["guitar.wav", "di.wav", "riff-di.wav", "out/demo-di.wav",
                     "takes/one.wav", "takes/two.wav", "di/one.wav", "di/two.wav"]:
            path = os.path.join(self.scratch, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            subprocess.run([signal, path, SECONDS], check=True)
        subprocess.run([sys.executable, os.path.join(self.source, "tools/manual/response_wav.py"),
                        os.path.join(self.scratch, "my-cab.wav")], check=True)

    def substitute(self, word):
        for variable, value in self.variables.items():
            word = word.replace("$" + variable, value)
        for written, here in self.paths:
            if word.startswith(written):
                word = here + word[len(written):]
        if word == "selvarine-render":
            word = os.path.join(self.tools, "selvarine-render")
        return word

    def start_display(self):
        if self.display is not None or shutil.which("Xvfb") is None:
            return self.display
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x600x24", "-nolisten",
                                      "tcp"], pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            self.display = ":" + pipe.readline().strip()
        return self.display

    def stop(self):
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait()

    def run(self, document, words):
        """Runs one command; answers an error text or None."""
        text = " ".join(shlex.quote(w) for w in words)
        for prefix, reason in EXCLUDED:
            if text.startswith(prefix):
                print(f"not run ({reason}): {text}")
                return None
        if len(words) == 1 and re.fullmatch(r"\w+=\S+", words[0]):
            name, value = words[0].split("=", 1)
            self.variables[name] = self.substitute(value)
            return None

        args = [self.substitute(w) for w in words]
        if not args[0].startswith(self.tools + "/"):
            return f"{document}: neither run nor excluded: {text}"
        environment = dict(os.environ)
        window = os.path.basename(args[0]) == "selvarine-editor" and "--snapshot" not in args
        if window:
            if "--run-for" not in args:
                args += ["--run-for", WINDOW_RUN]
            display = self.start_display()
            if display is None:
                self.skipped.append(text)
                print(f"skipped (no Xvfb): {text}")
                return None
            environment["DISPLAY"] = display
        else:
            environment.pop("DISPLAY", None)

        expanded = []
        for arg in args:
            matches = sorted(glob.glob(arg, root_dir=self.scratch)) if "*" in arg else []
            expanded += matches or [arg]
        print(f"run: {text}", flush=True)
        try:
            done = subprocess.run(expanded, cwd=self.scratch, env=environment, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True, timeout=COMMAND_TIMEOUT)
        except subprocess.TimeoutExpired:
            return f"{document}: timed out: {text}"
        if done.returncode != 0:
            return f"{document}: status {done.returncode}: {text}\n{done.stdout}"
        return self.check_outputs(document, text, expanded)

    def check_outputs(self, document, text, args):
        """Every file the command names exists afterwards; a batch has an
        output for each of its inputs in its folder."""
        positional, folder = [], None
        i = 1
        while i < len(args):
            arg = args[i]
            if arg in VALUE_OPTIONS and i + 1 < len(args):
                if arg in ("-o", "--out-dir"):
                    folder = args[i + 1]
                i += 2
                continue
            if not arg.startswith("-"):
                positional.append(arg)
            i += 1
        for i, arg in enumerate(args):
            if FILE_NAME.search(arg) and not os.path.isfile(os.path.join(self.scratch, arg)):
                return f"{document}: '{arg}' does not exist after: {text}"
        if folder is not None:
            for name in positional:
                if not os.path.isfile(os.path.join(self.scratch, folder, os.path.basename(name))):
                    return f"{document}: no output for '{name}' in '{folder}' after: {text}"
        return None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, build = (os.path.abspath(a) for a in sys.argv[1:])
    failures = []
    with tempfile.TemporaryDirectory(prefix="doc-commands-") as scratch:
        run = Run(source, build, scratch)
        run.make_inputs()
        count = 0
        try:
            for document in DOCUMENTS:
                with open(os.path.join(source, document), encoding="utf-8") as f:
                    blocks = code_blocks(f.read())
                for block in blocks:
                    run.variables = {}
                    for words in commands(block):
                        count += 1
                        error = run.run(document, words)
                        if error:
                            failures.append(error)
        finally:
            run.stop()
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    if count == 0:
        sys.exit("no commands found in " + ", ".join(DOCUMENTS))
    if run.skipped:
        sys.exit(77)
    print(f"{count} commands of {', '.join(DOCUMENTS)}: all ran or were excluded")


if __name__ == "__main__":
    main()
