"""The declaration compiler: reads .qwidl declaration files and writes C++."""
