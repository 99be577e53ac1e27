// Reads a DXF drawing with libdime alone (its model, every entity visited once, blocks not expanded) and prints
// the number of entities: the baseline the CAD import's benchmark compares with.
#include <dime/Input.h>
#include <dime/Model.h>
#include <dime/entities/Entity.h>

#include <cstdio>

namespace {

bool Count(const dimeState*, dimeEntity*, void* data) {
  ++*static_cast<long*>(data);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_dime_read DRAWING.dxf\n");
    return 2;
  }
  dimeInput in;
  if (!in.setFile(argv[1])) {
    std::fprintf(stderr, "bench_dime_read: cannot open %s\n", argv[1]);
    return 2;
  }
  dimeModel model;
  if (!model.read(&in)) {
    std::fprintf(stderr, "bench_dime_read: cannot read %s\n", argv[1]);
    return 2;
  }
  long entities = 0;
  model.traverseEntities(Count, &entities, false, false, false);
  std::printf("%ld entities\n", entities);
  return 0;
}
