#pragma once

// The code of the options of docker run with a shape of their own: the `handle` of their
// row in the option table (run_options.cpp). Each reads one value into the container that
// the builder is making; `option` is the row, for the handlers that serve several.

namespace conversion {

class ContainerBuilder;
struct RunOption;
struct Word;

namespace handlers {

void publish(ContainerBuilder& builder, const RunOption& option, const Word* value);
void volume(ContainerBuilder& builder, const RunOption& option, const Word* value);
void restart(ContainerBuilder& builder, const RunOption& option, const Word* value);
void log_driver(ContainerBuilder& builder, const RunOption& option, const Word* value);
void log_option(ContainerBuilder& builder, const RunOption& option, const Word* value);
void name(ContainerBuilder& builder, const RunOption& option, const Word* value);
void environment(ContainerBuilder& builder, const RunOption& option, const Word* value);
void env_file(ContainerBuilder& builder, const RunOption& option, const Word* value);
void entrypoint(ContainerBuilder& builder, const RunOption& option, const Word* value);
void add_host(ContainerBuilder& builder, const RunOption& option, const Word* value);
void memory_swap(ContainerBuilder& builder, const RunOption& option, const Word* value);
void network(ContainerBuilder& builder, const RunOption& option, const Word* value);
void network_detail(ContainerBuilder& builder, const RunOption& option, const Word* value);
void mount(ContainerBuilder& builder, const RunOption& option, const Word* value);
void gpus(ContainerBuilder& builder, const RunOption& option, const Word* value);
void ulimit(ContainerBuilder& builder, const RunOption& option, const Word* value);
void health_command(ContainerBuilder& builder, const RunOption& option, const Word* value);
void health_field(ContainerBuilder& builder, const RunOption& option, const Word* value);
void no_healthcheck(ContainerBuilder& builder, const RunOption& option, const Word* value);
void stop_timeout(ContainerBuilder& builder, const RunOption& option, const Word* value);
void blkio_weight(ContainerBuilder& builder, const RunOption& option, const Word* value);
void device_limit(ContainerBuilder& builder, const RunOption& option, const Word* value);
void secret(ContainerBuilder& builder, const RunOption& option, const Word* value);

} // namespace handlers

} // namespace conversion
