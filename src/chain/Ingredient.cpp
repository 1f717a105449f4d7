// Food piece looks and fall.
#include "chain/Ingredient.h"

#include "platform/physics.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"

void Ingredient::Start() {
  m_renderers.clear();
  for (lp::MeshRenderer* r : Owner().GetComponentsInChildren<lp::MeshRenderer>())
    m_renderers.push_back(r);
}

void Ingredient::SetStickPooValue(float ratio) {
  for (auto& weak : m_renderers)
    if (lp::MeshRenderer* r = weak.Get()) r->OwnMaterial()->SetFloat("_AddTex_Intensity", ratio);
}

void Ingredient::FailStatus() {
  if (auto* collider = GetComponent<lp::Collider>()) collider->SetEnabled(true);
  Owner().AddComponent<lp::Rigidbody>();
}

LP_REGISTER_COMPONENT(Ingredient, LP_FIELD(Ingredient, m_bIsOverlay),
                      LP_FIELD(Ingredient, m_height));
// No flow of the game lets a piece fall; content may, through a scene event.
LP_REGISTER_METHODS(Ingredient, LP_METHOD(Ingredient, FailStatus));
