"""How the fuzz target reads an input: its first byte is the mode, by its three
low bits (-O, -g, -W), the rest the source. compilerFuzzTarget.cpp reads it
so."""

# The flags of each mode, by the value of its three bits.
MODES = {mode: [flag for bit, flag in ((1, '-O'), (2, '-g'), (4, '-W')) if mode & bit]
         for mode in range(8)}


def make_input(mode, source):
    """The input that compiles `source` (bytes) in `mode`."""
    return bytes([mode]) + source


def split_input(data):
    """The flags and the source of an input (bytes); None for an empty one."""
    if not data:
        return None
    return MODES[data[0] & 7], data[1:]
