#!/usr/bin/env bash
# run.sh [daemon options...]   builds, and starts the daemon on ./state
# run.sh tour                  walks through every feature against a temporary daemon
# run.sh bench [--quick]       measures the daemon against what the machine can do and against PostgreSQL, which the
#                              quick form leaves out where it is not installed
# run.sh bench --rulebases     measures only the two rulebase reads, which need no PostgreSQL
# run.sh bench --load | --requests | --memory | --watchers
#                              measures the load and then only that group of rows
# run.sh bench --load-sizes [LARGEST]
#                              loads 10,000 hosts and ten times more at each step up to LARGEST (1,000,000) into the
#                              daemon alone
set -euo pipefail
cd "$(dirname "$0")"

case ${1:-} in
tour)
    scripts/build.sh release krm
    exec python3 examples/tour.py build/bin/krm
    ;;
bench)
    [[ ${2:-} == --quick || ${2:-} == --rulebases || ${2:-} == --load-sizes ]] ||
        scripts/setup.sh --for "the benchmark's PostgreSQL" postgresql-15 libpq-dev
    scripts/build.sh release zelbench
    exec build/bin/zelbench "${@:2}"
    ;;
*)
    scripts/build.sh release krm
    # The hint waits for the daemon's line that says it is ready: it may refuse to start, as beside another daemon.
    hint() {
        echo "Talk to it from another terminal:"
        echo "  $(printf %q "$PWD")/examples/zel.py query '{\"query_string\": \"SELECT count(*) FROM hosts\"}'"
        echo "or run examples/zel.py alone, and type request lines to it."
    }
    build/bin/krm --state state "$@" > >(while IFS= read -r line; do
        printf '%s\n' "$line"
        [[ $line != "ready on "* ]] || hint
    done)
    ;;
esac
