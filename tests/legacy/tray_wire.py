"""The early plate tray link's wire as the harness tests check it, written from the tray text protocol and
independent of the library: the CRC-8 check characters of a command and its line on the wire. Standard
library only."""


def crc8(text):
    """CRC-8, polynomial x^8 + x^2 + x + 1 (0x07), register 0, most significant bit first, no reflection."""
    crc = 0
    for byte in text.encode("latin-1"):
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def packet(command):
    """The command with its two upper-case hexadecimal check digits."""
    return "%s%02X" % (command, crc8(command))


def wire(commands):
    """The bytes the host sends for these commands, each line with its check digits and CR LF."""
    return b"".join((packet(c) + "\r\n").encode("latin-1") for c in commands)
