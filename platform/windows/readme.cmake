cmake_minimum_required(VERSION 3.25)
# The zip's README.txt: the version put in, and Windows' line endings, so
# that Notepad of any age shows it as written.
file(READ ${IN} text)
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
