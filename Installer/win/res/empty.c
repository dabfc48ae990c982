/* The stub has no sources of its own: everything comes from the archives. */
