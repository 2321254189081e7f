"""Writes the Vorn program of the README's tour to the path given."""
import sys

readme = open(sys.argv[1]).read()
start = readme.index("```vorn\n") + len("```vorn\n")
end = readme.index("```", start)
open(sys.argv[2], "w").write(readme[start:end])
