// The page build's C++ throw. The build catches no exceptions (catching them would route every call
// that may throw through JavaScript, which the program's waits then have to unwind as well), so a
// throw is the end of the run: the page shows what failed, and the program stops.
mergeInto(LibraryManager.library, {
  __cxa_throw__deps: [],
  __cxa_throw__sig: 'viii',
  __cxa_throw: function (thrown, type, destructor) {
    var what = _korvel_thrown_what(thrown, type);
    var text = what ? UTF8ToString(what) : 'an exception of an unknown kind';
    err('korvel: ' + text);
    korvelPage.failed(text);
    abort('uncaught exception: ' + text);
  },
});
