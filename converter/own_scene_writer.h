// The scene in the model's own form: a Shape for each part of each material group (its
// faces with normals at every corner, or the others), in the order of their first
// triangles, each with its look and with lists of its own, so that every reader sees
// the model's own points, whatever it makes of shared ones. A scene of one Shape
// holds the model's lists whole and its indices as the model has them; in a scene of
// several, each Shape holds only the points, texture points, normals and colours its
// faces use, in the model's order, and its indices count in those lists. Points are
// copied as the model has them and the last of a list ends with its comma: the scene
// holds no point the model lacks, so its bounding box is the model's own.
#pragma once

struct converter_variables;
struct material_scene;
struct scanned_model;

// Writes the VRML file as file 12 and closes it; prints the progress lines.
void write_own_scene(converter_variables& v, scanned_model& model, const material_scene& plan);

// Seam for tests: false makes a one-Shape scene's texture index list read the faces
// file again instead of taking the indices its vertex list kept; the tests hold the
// two ways against each other.
extern bool own_kept_texture_indices_used;
