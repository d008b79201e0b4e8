/*
 * Flattens the world into lists the renderer can draw from, and holds the camera and culling maths
 * used on them. The gatherer walks the active objects, sorts their enabled components by class,
 * and fills batches, lights, night volumes, tracked objects and cameras. The snapshot is emptied
 * at each gather, while the gatherer keeps first-seen times, component classes and mesh facts
 * between frames. The culling planes assume the -w to w depth range that projectionMatrix
 * produces, so the two must change together.
 */
#include "app/render/SceneSnapshot.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_set>

#include "app/render/Meshes.h"
#include "engine/World.h"

namespace {

bool animatedByAge(const std::string& mesh) { return mesh == "explosion" || mesh == "firework"; }

// The meshes whose objects leave something behind them.
bool trackedKind(const std::string& mesh, TrackedObject::Kind& kind) {
  static const std::pair<const char*, TrackedObject::Kind> kinds[] = {
      {"craft", TrackedObject::Kind::Craft},         {"enemy", TrackedObject::Kind::Enemy},
      {"missile", TrackedObject::Kind::Missile},     {"bullet", TrackedObject::Kind::Bullet},
      {"explosion", TrackedObject::Kind::Explosion}, {"disaster1", TrackedObject::Kind::Fire},
      {"disaster2", TrackedObject::Kind::Fire},      {"disaster3", TrackedObject::Kind::Fire}};
  // The kind is written only on a match, so for other meshes the caller's value stands.
  for (auto [name, k] : kinds)
    if (mesh == name) {
      kind = k;
      return true;
    }
  return false;
}

// Spreads ids over 1000 steps of a full turn, the same for an id in every frame. Id 1 gives 761,
// so about 4.78 radians; id 2 gives 522, so about 3.28.
float seedOf(std::uint64_t id) {
  return static_cast<float>((id * 2654435761u) % 1000u) / 1000.0f * 6.2831853f;
}

glm::vec3 lightColour(const Light& light) {
  return glm::vec3(light.colour.r, light.colour.g, light.colour.b) * light.intensity;
}

}  // namespace

void SceneSnapshot::clear() {
  // Empties the lists but keeps the map's entries, so their memory is reused. A mesh no longer in
  // the world therefore remains as an empty batch.
  for (auto& [name, list] : batches) list.clear();
  lights.clear();
  night.clear();
  tracked.clear();
  cameras.clear();
  hasSun = false;
  sunDirection = glm::normalize(glm::vec3(0.0f, -0.4f, 0.9f));
  sunColour = {1.0f, 0.96f, 0.88f};
  drawnObjects = 0;
}

std::size_t SceneSnapshot::instanceCount() const {
  std::size_t total = 0;
  for (auto& [name, list] : batches) total += list.size();
  return total;
}

double SceneGatherer::ageOf(std::uint64_t objectId) const {
  auto found = firstSeen_.find(objectId);
  return found == firstSeen_.end() ? 0.0 : found->second;
}

// The cache is keyed by the exact runtime class, so a subclass gets its own entry, filed under
// whichever base the casts find first.
SceneGatherer::ComponentKind SceneGatherer::kindOf(const Component& component) {
  // A class is a renderer or a light whatever the object, so each class is cast once.
  const std::type_info* type = &typeid(component);
  auto found = kinds_.find(type);
  if (found != kinds_.end()) return found->second;
  ComponentKind kind = dynamic_cast<const MeshRenderer*>(&component) ? ComponentKind::Renderer
                       : dynamic_cast<const Light*>(&component)      ? ComponentKind::Light
                       : dynamic_cast<const Camera*>(&component)     ? ComponentKind::Camera
                                                                     : ComponentKind::Other;
  kinds_.emplace(type, kind);
  return kind;
}

// The returned reference stays valid as the map grows, because an unordered_map does not move its
// elements. Animation and tracking are judged by the mesh drawn, so an unknown name shown as a
// cube has neither.
const SceneGatherer::MeshFacts& SceneGatherer::factsOf(const std::string& mesh) {
  auto found = meshes_.find(mesh);
  if (found != meshes_.end()) return found->second;
  MeshFacts facts;
  facts.known = isKnownMesh(mesh);
  facts.drawn = facts.known ? mesh : std::string("cube");
  facts.animated = animatedByAge(facts.drawn);
  facts.tracked = trackedKind(facts.drawn, facts.kind);
  return meshes_.emplace(mesh, std::move(facts)).first->second;
}

void SceneGatherer::gather(const World& world, double now, SceneSnapshot& out) {
  out.clear();
  // Objects are numbered within their world: another world's effects start their own ages.
  if (&world != agedWorld_) {
    agedWorld_ = &world;
    firstSeen_.clear();
  }
  // Ids of the animated objects met in this pass; the loop at the end forgets the start time of
  // any other. An explosion hidden for one gather thus starts again at age zero.
  std::unordered_set<std::uint64_t> seen;
  static const std::string nightSideTag(kNightSideTag);

  for (SceneObject* object : world.objects()) {
    if (object->destroyed() || !object->activeInHierarchy()) continue;
    for (auto& component : object->components()) {
      if (!component->enabled) continue;
      const ComponentKind kind = kindOf(*component);
      if (kind == ComponentKind::Renderer) {
        auto* renderer = static_cast<MeshRenderer*>(component.get());
        const MeshFacts& facts = factsOf(renderer->mesh);
        const std::string& mesh = facts.drawn;
        std::uint64_t id = object->id();
        DrawInstance instance;
        instance.model = worldMatrix(object->transform());
        // Multiplied on the right, so the cube is halved in its own space before the object's
        // scale, rotation and position apply.
        if (!facts.known) instance.model = instance.model * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
        instance.colour = {renderer->colour.r, renderer->colour.g, renderer->colour.b, renderer->colour.a};
        instance.params = {renderer->emissive, 0.0f, 0.0f, seedOf(id)};
        if (facts.animated) {
          // An id already present keeps its first time: first seen at 12.0 and drawn at 12.5, the
          // age is 0.5, and on the first frame it is 0.
          auto [it, fresh] = firstSeen_.try_emplace(id, now);
          seen.insert(id);
          instance.params.y = static_cast<float>(now - it->second);
          // A bright flash at the heart of each effect.
          DrawInstance flash;
          // The length of the first matrix column is the object's world scale along x. At scale 3
          // an explosion's flash is 6.6 across its matrix and a firework's 3.6.
          float size = glm::length(glm::vec3(instance.model[0])) * (mesh == "firework" ? 1.2f : 2.2f);
          flash.model = glm::translate(glm::mat4(1.0f), glm::vec3(instance.model[3])) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(size));
          flash.colour =
              mesh == "firework" ? glm::vec4(1.0f, 0.95f, 0.8f, 1.0f) : glm::vec4(1.0f, 0.6f, 0.2f, 1.0f);
          flash.params = {1.0f, instance.params.y, mesh == "firework" ? 0.35f : 0.7f, 0.0f};
          out.batches["halo"].push_back(flash);
        }
        if (facts.tracked) out.tracked.push_back({id, facts.kind, instance.model});
        out.batches[mesh].push_back(instance);
        ++out.drawnObjects;
      } else if (kind == ComponentKind::Camera) {
        // The snapshot holds plain pointers, so it must not be drawn from once these cameras are
        // gone.
        out.cameras.push_back(static_cast<const Camera*>(component.get()));
      } else if (kind == ComponentKind::Light) {
        auto* light = static_cast<Light*>(component.get());
        if (light->type == Light::Type::Directional) {
          // The first directional light in object order is the sun; later ones are ignored.
          if (!out.hasSun) {
            out.hasSun = true;
            out.sunDirection = math::normalizeSafe(object->transform().forward());
            out.sunColour = lightColour(*light);
          }
        } else {
          out.lights.push_back({object->transform().position(), lightColour(*light), light->range});
          // The light itself shows as a small glow.
          DrawInstance glow;
          // A range of 10 gives 0.3, while 2 is raised to 0.1 and 50 is held at 0.8.
          float size = std::clamp(light->range * 0.03f, 0.1f, 0.8f);
          glow.model = glm::translate(glm::mat4(1.0f), object->transform().position()) *
                       glm::scale(glm::mat4(1.0f), glm::vec3(size));
          // Channels are capped before dimming, so a strong light cannot exceed 0.8: (3, 1.5, 0)
          // becomes (0.8, 0.8, 0).
          glow.colour = glm::vec4(glm::min(lightColour(*light), glm::vec3(1.0f)) * 0.8f, 1.0f);
          glow.params = {1.0f, 0.0f, 0.0f, 0.0f};
          out.batches["halo"].push_back(glow);
        }
      }
    }
    if (object->compareTag(nightSideTag)) {
      if (auto collider = object->getComponent<SphereCollider>(); collider && collider->enabled)
        out.night.push_back({collider->worldCentre(), collider->worldRadius()});
    }
  }

  // A stable sort keeps cameras of equal depth in object order, so their drawing order does not
  // change between frames.
  std::stable_sort(out.cameras.begin(), out.cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

  // The sun shines away from the night side, so light and dark agree with the volume.
  if (!out.night.empty()) {
    // The direction is taken from the world origin to the first volume and replaces a directional
    // light's own, though that light's colour stays. A volume centred on the origin gives no
    // direction and changes nothing.
    glm::vec3 toNight = math::normalizeSafe(out.night.front().centre);
    if (glm::length(toNight) > 0.0f) out.sunDirection = toNight;
  }

  for (auto it = firstSeen_.begin(); it != firstSeen_.end();)
    it = seen.count(it->first) ? std::next(it) : firstSeen_.erase(it);
}

// ---- camera maths

glm::mat4 worldMatrix(const Transform& transform) {
  return glm::translate(glm::mat4(1.0f), transform.position()) * glm::mat4_cast(transform.rotation()) *
         glm::scale(glm::mat4(1.0f), transform.lossyScale());
}

glm::mat4 viewMatrix(const Transform& cameraTransform) {
  glm::vec3 eye = cameraTransform.position();
  return glm::lookAtLH(eye, eye + cameraTransform.forward(), cameraTransform.up());
}

// Keeps the near distance above zero and the far one at least twice it, so the projection never
// divides by an empty range. Both distances at 0 become 0.001 and 0.002.
glm::vec2 clipRange(const Camera& camera) {
  float nearClip = std::max(camera.nearClip, 0.001f);
  return {nearClip, std::max(camera.farClip, nearClip * 2.0f)};
}

glm::mat4 projectionMatrix(const Camera& camera, float aspect) {
  float fov = glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f));
  glm::vec2 range = clipRange(camera);
  return glm::perspectiveLH_NO(fov, std::max(aspect, 0.01f), range.x, range.y);
}

// Rounds the edges rather than the width, so neighbouring viewports meet without a gap or overlap.
// On 101 pixels, two halves become 0 to 51 and 51 to 101, widths 51 and 50.
PixelRect viewportPixels(const Rect& normalised, int width, int height) {
  float x0 = std::clamp(normalised.x, 0.0f, 1.0f), y0 = std::clamp(normalised.y, 0.0f, 1.0f);
  float x1 = std::clamp(normalised.x + normalised.width, 0.0f, 1.0f);
  float y1 = std::clamp(normalised.y + normalised.height, 0.0f, 1.0f);
  PixelRect r;
  r.x = static_cast<int>(std::lround(x0 * static_cast<float>(width)));
  r.y = static_cast<int>(std::lround(y0 * static_cast<float>(height)));
  r.width = static_cast<int>(std::lround(x1 * static_cast<float>(width))) - r.x;
  r.height = static_cast<int>(std::lround(y1 * static_cast<float>(height))) - r.y;
  return r;
}

// ---- culling

ViewCull::ViewCull(const glm::mat4& m, glm::vec3 eye) : eye_(eye) {
  // Planes from the rows of the view-projection (GL clip space: -w <= x, y, z <= w).
  glm::mat4 t = glm::transpose(m);
  // After the transpose, t[i] is row i of the matrix. Row 3 plus row 0 says x >= -w, the left
  // plane, and the others follow likewise, with each normal pointing into the view.
  planes_[0] = t[3] + t[0];
  planes_[1] = t[3] - t[0];
  planes_[2] = t[3] + t[1];
  planes_[3] = t[3] - t[1];
  planes_[4] = t[3] + t[2];
  planes_[5] = t[3] - t[2];
  for (glm::vec4& p : planes_) {
    // Dividing the whole plane by its normal's length turns the dot products in inFrustum into
    // world distances, comparable with a radius.
    float length = glm::length(glm::vec3(p));
    if (length > 0.0f) p /= length;
  }
}

void ViewCull::setOccluder(glm::vec3 centre, float radius) {
  // An eye inside or on the ball has no silhouette to hide things behind. This test also keeps the
  // square root in behindOccluder positive.
  hasOccluder_ = radius > 0.0f && glm::distance(eye_, centre) > radius;
  occluderCentre_ = centre;
  occluderRadius_ = radius;
}

// Rejects a sphere only when it is wholly outside one plane. One near a corner may pass while out
// of view, which costs a draw but loses nothing visible.
bool ViewCull::inFrustum(glm::vec3 centre, float radius) const {
  for (const glm::vec4& p : planes_)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  return true;
}

bool ViewCull::behindOccluder(glm::vec3 centre, float radius) const {
  if (!hasOccluder_) return false;
  glm::vec3 toBall = occluderCentre_ - eye_, toObject = centre - eye_;
  float ballDistance = glm::length(toBall), objectDistance = glm::length(toObject);
  // Hidden when the whole sphere lies inside the ball's silhouette cone and beyond the
  // silhouette's edge, where the ball's near surface is at its farthest from the eye.
  float tangent = std::sqrt(ballDistance * ballDistance - occluderRadius_ * occluderRadius_);
  // With the eye 10 from a ball of radius 6, the tangent length is 8. A sphere of radius 1 at
  // distance 9 reaches back to 8 and counts as visible.
  if (objectDistance - radius <= tangent) return false;
  // Continuing with that ball, the cone is about 36.9 degrees. A sphere of radius 1 at distance 20
  // spreads 2.9, so it is hidden when its centre lies less than about 34 degrees off the ball's.
  float cone = std::asin(std::min(occluderRadius_ / ballDistance, 1.0f));
  float spread = std::asin(std::min(radius / objectDistance, 1.0f));
  float off =
      std::acos(std::clamp(glm::dot(toBall, toObject) / (ballDistance * objectDistance), -1.0f, 1.0f));
  return off + spread < cone;
}

std::vector<std::pair<int, int>> visibleRuns(const std::vector<MeshPatch>& patches, const glm::mat4& model,
                                             const ViewCull& cull) {
  // The largest axis scale keeps each patch's sphere big enough when the model is stretched
  // unevenly.
  float scale = std::max(
      {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
  std::vector<std::pair<int, int>> runs;
  for (const MeshPatch& patch : patches) {
    glm::vec3 centre(model * glm::vec4(patch.centre, 1.0f));
    if (!cull.visible(centre, patch.radius * scale)) continue;
    // Joins a patch only to a run ending exactly where it starts: (0, 300) and (300, 300) become
    // (0, 600). A culled patch between two others leaves separate runs, and patches out of vertex
    // order stay unjoined.
    if (!runs.empty() && runs.back().first + runs.back().second == patch.firstVertex)
      runs.back().second += patch.vertexCount;
    else
      runs.emplace_back(patch.firstVertex, patch.vertexCount);
  }
  return runs;
}
