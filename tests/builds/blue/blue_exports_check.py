"""Every function the module program binds is defined in the build's dynamic symbol table."""
import subprocess
import sys


def main(library, listing):
    out = subprocess.run(["nm", "-D", "--defined-only", library], check=True, capture_output=True, text=True).stdout
    defined = {line.split()[-1] for line in out.splitlines() if line.strip()}
    wanted = [name.strip() for name in open(listing) if name.strip()]
    missing = [name for name in wanted if name not in defined]
    for name in missing:
        print("missing:", name)
    print(f"{len(wanted) - len(missing)} passed, {len(missing)} failed")
    return 1 if missing or not wanted else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
