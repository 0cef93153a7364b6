// The page's view of the game (the other side of Page.cpp), on Module.lastday:
//   trace          the trace's events as objects, oldest first (the newest kKeep of them)
//   find(name)     the path of the first active object of that name, or ''
//   object(path)   {found, active, position, forward} of an object ("Player/Camera")
//   widget(path)   {shown, x, y, width, height, screenWidth, screenHeight}: where a widget is drawn,
//                  in the drawing's pixels from its top left
//   store.get/set  the persistent store's values
//   frames()       the time of the last frames: in the game's code and between frames, in ms
//   sound()        the state of the sound output: 'running', 'suspended' (until the player
//                  touches the page) or 'none'
// The store's folder lives in IndexedDB: it is read before the game starts and written after each
// change, so keys, cards and settings survive a reload.
Module.lastday = (function (page) {
  const kKeep = 20000;
  const kStoreFolder = '/libsdl';  // where SDL puts the user's data folder in a browser
  let persistent = false;  // known before the game starts (IDBFS is defined after this file)

  page.trace = [];
  page.attached = false;
  page.persisted = 0;  // writes of the store that reached IndexedDB
  page.onTrace = function (json) {
    const event = JSON.parse(json);
    page.trace.push(event);
    if (page.trace.length > kKeep) page.trace.splice(0, page.trace.length - kKeep);
    if (page.onEvent) page.onEvent(event);
  };
  page.onAttach = function (on) { page.attached = on; };

  page.find = (name) => ccall('ld_page_find', 'string', ['string'], [name]);
  page.object = (path) => JSON.parse(ccall('ld_page_object', 'string', ['string'], [path]));
  page.widget = (path) => JSON.parse(ccall('ld_page_widget', 'string', ['string'], [path]));
  page.store = {
    get: (key) => ccall('ld_page_store_get', 'number', ['string'], [key]),
    set: (key, value) => ccall('ld_page_store_set', null, ['string', 'number'], [key, value | 0]),
  };

  // Frame times: the game's own work in each frame and the time from one frame to the next.
  const kFrames = 600;
  const frames = [];
  let began = 0, lastBegan = 0;
  Module.preMainLoop = function () { began = performance.now(); };
  Module.postMainLoop = function () {
    const now = performance.now();
    frames.push({ work: now - began, interval: lastBegan ? began - lastBegan : 0 });
    if (frames.length > kFrames) frames.shift();
    lastBegan = began;
    if (page.onFrame) page.onFrame(frames.length);
  };
  page.frames = () => frames.slice();

  let syncing = false, again = false;
  function persist() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (e) {
      syncing = false;
      if (e) err('the store cannot be kept in this browser: ' + e);
      else page.persisted++;
      if (again) {
        again = false;
        persist();
      }
    });
  }
  page.onFilesChanged = function (folder) {
    if (persistent && (folder + '/').startsWith(kStoreFolder + '/')) persist();
  };

  // A browser lets sound start only in answer to the player. OpenAL's own wake-up listens for
  // the start of a touch, which phones do not count as one, so the end of a touch, a click or a
  // key wakes every sound context too.
  function contexts() {
    const out = [];
    if (typeof AL !== 'undefined' && AL.contexts) {
      Object.keys(AL.contexts).forEach(function (id) {
        const c = AL.contexts[id];
        if (c && c.audioCtx) out.push(c.audioCtx);
      });
    }
    return out;
  }
  page.sound = function () {
    const c = contexts();
    return c.length ? c[0].state : 'none';
  };
  if (typeof window !== 'undefined') {
    ['touchend', 'mouseup', 'keydown'].forEach(function (type) {
      window.addEventListener(type, function () {
        contexts().forEach(function (c) { if (c.state === 'suspended') c.resume(); });
      }, true);
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    persistent = typeof indexedDB !== 'undefined' && typeof IDBFS !== 'undefined';
    if (!persistent) return;
    FS.mkdir(kStoreFolder);
    FS.mount(IDBFS, {}, kStoreFolder);
    addRunDependency('store');
    FS.syncfs(true, function (e) {
      if (e) err('the store cannot be read from this browser: ' + e + '; it starts empty');
      removeRunDependency('store');
    });
  });
  return page;
})(Module.lastday || {});
