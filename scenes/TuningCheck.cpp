#include "scenes/TuningCheck.h"

#include <algorithm>
#include <set>

#include "engine/Fields.h"
#include "engine/Tuning.h"
#include "engine/World.h"
#include "scenes/Scenes.h"

namespace {

// Copies each template the objects' field tables hold, once for each holder's name and field,
// and the templates those copies hold in turn.
void copyTemplates(World& world, std::set<std::string>& copied) {
  std::vector<Template> waiting;
  auto collect = [&](const std::vector<SceneObject*>& objects) {
    for (SceneObject* object : objects)
      for (const Ref<Behaviour>& behaviour : object->getComponents<Behaviour>()) {
        FieldTable fields;
        behaviour->sceneFields(fields);
        for (const FieldTable::Field& field : fields.fields())
          // Templates of one name may differ by holder ("SmallExplosion" of a missile and of a
          // bullet): one copy for each holder and field.
          if (field.source && *field.source &&
              copied.insert(object->name() + "." + field.name + ":" + field.source->name).second)
            waiting.push_back(*field.source);
      }
  };
  collect(world.objects());
  while (!waiting.empty()) {
    const Template source = waiting.back();
    waiting.pop_back();
    const std::size_t before = world.objectCount();
    world.instantiate(source, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    std::vector<SceneObject*> all = world.objects();
    collect(std::vector<SceneObject*>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()));
  }
}

}  // namespace

std::vector<std::string> tuningProblems(const std::shared_ptr<const Tuning>& tuning) {
  std::vector<std::string> problems;
  for (BuildKind build : {BuildKind::Touch, BuildKind::Desktop}) {
    for (const SceneEntry& entry : sceneList(build)) {
      std::set<std::string> copied;
      SettingsStore memory;
      World world(memory);
      world.setTuning(tuning);
      world.setScenes(sceneList(build));
      try {
        world.loadSceneNow(entry.buildIndex);
        copyTemplates(world, copied);
      } catch (const TuningError& error) {
        if (std::find(problems.begin(), problems.end(), error.what()) == problems.end())
          problems.push_back(error.what());
      }
    }
  }
  if (problems.empty()) problems = tuning->unread();
  return problems;
}
