// The file system the page sees (see page_files.cpp): the files it writes,
// by path, the working folder being the root; folders need no making.
Module['FS'] = {
  files: {},
  mkdir: function () {},
  writeFile: function (path, data) { Module['FS'].files[path] = data; },
  file: function (path) { return Module['FS'].files[path.charAt(0) == '/' ? path : '/' + path]; }
};
