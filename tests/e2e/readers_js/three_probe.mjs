// Opens a VRML scene in three.js's VRMLLoader, as a web page would, and prints what it
// built as the readers' test's report (see readers_probe.py): its meshes with their
// corners, diffuse colours and texture urls, and the bounding box of their points.
// Node has no images, so the loader's texture loader records the url it is asked for
// (resolved against the scene's folder, as in a browser) instead of decoding it.
// Usage: node three_probe.mjs SCENE.wrl
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import * as THREE from "three";
import { VRMLLoader } from "three/addons/loaders/VRMLLoader.js";

THREE.TextureLoader.prototype.load = function (url) {
  const texture = new THREE.Texture();
  texture.userData.url = url;
  return texture;
};

const scene = process.argv[2];
const report = { reader: "three", loaded: true, error: "", shapes: [], bbox: null };
try {
  const loader = new VRMLLoader();
  const group = loader.parse(readFileSync(scene, "latin1"), dirname(resolve(scene)) + "/");
  group.updateMatrixWorld(true);
  const box = new THREE.Box3();
  const colour = new THREE.Color();
  group.traverse((node) => {
    if (!node.isMesh) return;
    const material = Array.isArray(node.material) ? node.material[0] : node.material;
    const positions = node.geometry.getAttribute("position");
    const map = material.map;
    report.shapes.push({
      points: null,
      corners: node.geometry.index ? node.geometry.index.count : positions.count,
      // three keeps colours in its linear working space; the scene gave them in sRGB.
      diffuse: material.color ? material.color.getRGB(colour, THREE.SRGBColorSpace) && [colour.r, colour.g, colour.b] : null,
      texture: map && map.userData.url ? map.userData.url : null,
      texcoords: node.geometry.getAttribute("uv") !== undefined,
    });
    box.expandByObject(node);
  });
  if (!box.isEmpty()) report.bbox = [box.min.toArray(), box.max.toArray()];
} catch (error) {
  report.loaded = false;
  report.error = String(error && error.stack ? error.stack.split("\n").slice(0, 3).join(" ") : error);
}
console.log("REPORT " + JSON.stringify(report));
