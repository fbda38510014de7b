// The web backend's imports (see js_bridge.h). Each hands its job to the page's
// host object, Module.dustvaleHost (web/dustvale-page.js), so the drawing, text,
// sound and network code lives in one place with the page.
mergeInto(LibraryManager.library, {
  dvjs_draw: function (frameJson) {
    Module.dustvaleHost.draw(JSON.parse(UTF8ToString(frameJson)));
  },
  dvjs_measure_text: function (text, language, size, bold, maxWidth, width, height) {
    var m = Module.dustvaleHost.measureText(UTF8ToString(text), UTF8ToString(language), size,
                                            bold !== 0, maxWidth);
    HEAPF32[width >> 2] = m.width;
    HEAPF32[height >> 2] = m.height;
  },
  dvjs_picture_opaque: function (file) {
    return Module.dustvaleHost.pictureOpaque(UTF8ToString(file)) ? 1 : 0;
  },
  dvjs_fetch: function (client, id, method, url, headersJson, body, bodyLength, timeoutMs, maxBytes) {
    var bytes = HEAPU8.slice(body, body + bodyLength);
    Module.dustvaleHost.fetch(UTF8ToString(method), UTF8ToString(url),
                              JSON.parse(UTF8ToString(headersJson)), bytes, timeoutMs, maxBytes,
                              function (status, tooLarge, data, error) {
      var n = data ? data.length : 0;
      var ptr = _malloc(n > 0 ? n : 1);
      if (n > 0) HEAPU8.set(data, ptr);
      var errLen = lengthBytesUTF8(error) + 1;
      var errPtr = _malloc(errLen);
      stringToUTF8(error, errPtr, errLen);
      _dv_http_done(client, id, status, tooLarge ? 1 : 0, ptr, n, errPtr);
      _free(ptr);
      _free(errPtr);
      Module.dustvaleHost.wake();
    });
  },
  dvjs_play_sound: function (file) {
    Module.dustvaleHost.playSound(UTF8ToString(file));
  },
  dvjs_speak: function (text, language) {
    Module.dustvaleHost.speak(UTF8ToString(text), UTF8ToString(language));
  },
  dvjs_hand_off: function (kind, address, text) {
    Module.dustvaleHost.handOff(UTF8ToString(kind), UTF8ToString(address), UTF8ToString(text));
  },
  dvjs_has_sms: function () {
    return Module.dustvaleHost.hasSms() ? 1 : 0;
  },
  dvjs_log: function (line) {
    console.log(UTF8ToString(line));
  },
  dvjs_set_hand: function (hand) {
    Module.dustvaleHost.setHand(hand !== 0);
  },
});
