# Wine test bed: prefixes, launcher, message-box probe and the Windows tests.
