// Warm-start memories of the model's libraries: what one evaluation of the
// model leaves behind for the next one to start from, such as the last
// temperature of a fluid state's inversion. They make an evaluation depend on
// the evaluations before it. Ordinary time stepping wants that; a Jacobian by
// finite differences must not see it: every perturbed evaluation starts from
// the memories the base evaluation left, and the Jacobian leaves none of its
// own behind. Whether a column re-runs part of the model or the whole
// residual then changes what a Jacobian costs and nothing else.
//
// A library that keeps such memories registers a keeper (save and restore)
// once per process; the Jacobian drivers bracket their perturbations with a
// JacobianMemoryScope.
#ifndef QOR_EVALUATION_MEMORY_H
#define QOR_EVALUATION_MEMORY_H

namespace qor {

using MemoryFn = void (*)();

// Adds a keeper; a pair already registered is not added again.
void AddEvaluationMemory(MemoryFn save, MemoryFn restore);
// Every keeper saves its memories, in registration order.
void SaveEvaluationMemories();
// Every keeper restores what it saved last.
void RestoreEvaluationMemories();
// Forgets the keepers (test builds).
void ResetEvaluationMemories();

// One Jacobian's bracket: the memories are saved on construction and put
// back before every perturbed evaluation after the first, and once more when
// the Jacobian is finished (at the latest on destruction).
class JacobianMemoryScope {
 public:
  JacobianMemoryScope() { SaveEvaluationMemories(); }
  ~JacobianMemoryScope() { Finish(); }
  JacobianMemoryScope(const JacobianMemoryScope &) = delete;
  JacobianMemoryScope &operator=(const JacobianMemoryScope &) = delete;

  // The first evaluation after the save meets the saved memories as they
  // are; a later one meets them put back.
  void BeforePerturbation() {
    if (touched_) RestoreEvaluationMemories();
    touched_ = true;
  }
  // The memories as saved, once no perturbed evaluation follows.
  void Finish() {
    if (touched_) RestoreEvaluationMemories();
    touched_ = false;
  }

 private:
  bool touched_ = false;
};

}  // namespace qor

#endif
