"""What a test does after killing one of the suite's programs."""
import subprocess


def release_shared_memory(pid):
    """A killed program cannot detach its System V segments; left behind they would stay on the machine until
    it restarts (the event list alone is 80 MB) and use up the candidate keys of their names."""
    try:
        listing = subprocess.run(["ipcs", "-m", "-p"], capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.SubprocessError):
        return
    for line in listing.splitlines():
        words = line.split()
        if len(words) >= 4 and words[0].isdigit() and words[2] == str(pid):
            subprocess.run(["ipcrm", "-m", words[0]], capture_output=True, timeout=30)
