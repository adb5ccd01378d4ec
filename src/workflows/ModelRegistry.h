// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>

namespace kv {

// One workflow model per tool for the whole process. The application registers how to make each model;
// the first screen that asks creates it, and it then lives as long as the registry (the application), so
// leaving a tool or closing a window never duplicates or orphans running jobs. Main thread only.
class ModelRegistry {
public:
    template <typename Model>
    void registerFactory(std::function<std::unique_ptr<Model>()> factory) {
        m_factories[typeid(Model)] = [factory = std::move(factory)]() -> std::unique_ptr<QObject> { return factory(); };
    }

    // The tool's model, created on first use; nullptr when no factory was registered for it.
    template <typename Model>
    Model* model() {
        const std::type_index key(typeid(Model));
        auto found = m_models.find(key);
        if (found == m_models.end()) {
            const auto factory = m_factories.find(key);
            if (factory == m_factories.end())
                return nullptr;
            found = m_models.emplace(key, factory->second()).first;
        }
        return static_cast<Model*>(found->second.get());
    }

private:
    std::map<std::type_index, std::function<std::unique_ptr<QObject>()>> m_factories;
    std::map<std::type_index, std::unique_ptr<QObject>> m_models;
};

} // namespace kv
