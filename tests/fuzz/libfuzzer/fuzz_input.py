"""How the fuzz target reads an input: its first byte is the mode, by its two
low bits (-O, -g), the rest the source. compilerFuzzTarget.cpp reads it so."""

# The flags of each mode, by the value of its two bits.
MODES = {0: [], 1: ['-O'], 2: ['-g'], 3: ['-O', '-g']}


def make_input(mode, source):
    """The input that compiles `source` (bytes) in `mode`."""
    return bytes([mode]) + source


def split_input(data):
    """The flags and the source of an input (bytes); None for an empty one."""
    if not data:
        return None
    return MODES[data[0] & 3], data[1:]
