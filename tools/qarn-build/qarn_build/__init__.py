"""The Quarnell installer builder: a finished stub, packages, a certificate and a version into
one installer, with Python's standard library only (see cli.py)."""
