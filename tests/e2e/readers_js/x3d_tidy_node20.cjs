// Loaded with node --require before x3d-tidy, so that it runs on the machine's Node 20
// with packages installed without their install scripts:
// - Node 20 has no Float16Array; X_ITE names it only in its table of buffer types, for
//   half-float data, which a VRML 2.0 scene never holds.
// - skia-canvas fetches its native part from outside the npm registry at install time,
//   which cannot be done here; X_ITE asks it only for a 2D drawing context (for text and
//   images), into which converting a scene to X3D draws nothing. A context that accepts
//   every call and draws nothing stands in for it.
"use strict";
if (typeof globalThis.Float16Array === "undefined") globalThis.Float16Array = Uint16Array;

class Canvas {
  constructor(width = 300, height = 150) {
    this.width = width;
    this.height = height;
  }
  getContext() {
    const canvas = this;
    const state = { canvas };
    return new Proxy(state, {
      get(target, name) {
        if (name in target) return target[name];
        if (name === "getImageData" || name === "createImageData")
          return (x, y, w = 1, h = 1) => ({ data: new Uint8ClampedArray(w * h * 4), width: w, height: h });
        if (name === "measureText") return () => ({ width: 0 });
        return () => undefined;
      },
      set(target, name, value) {
        target[name] = value;
        return true;
      },
    });
  }
  toURLSync() {
    return "data:,";
  }
}

const Module = require("module");
const resolveFilename = Module._resolveFilename;
const stand_in = "skia-canvas (stand-in)";
Module._resolveFilename = function (request, ...rest) {
  return request === "skia-canvas" ? stand_in : resolveFilename.call(this, request, ...rest);
};
const stub = new Module(stand_in);
stub.exports = { Canvas };
stub.loaded = true;
require.cache[stand_in] = stub;
