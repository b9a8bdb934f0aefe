#!/usr/bin/env bash
# Quick end-to-end check of the demo server with curl.
# usage: server/smoke-test.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: smoke-test.sh BUILD_DIR}
server="$build/talvoro-demo-server"
ca="$build/certs/ca.pem"
work=$(mktemp -d)
pid=

cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$server" --port 0 --db "$work/demo.sqlite" >"$work/out" 2>"$work/log" &
pid=$!
for _ in $(seq 100); do
    grep -q '^listening on ' "$work/out" && break
    sleep 0.05
done
url=$(sed -n 's/^listening on //p' "$work/out")
[[ -n $url ]] || { cat "$work/log"; echo "server did not start" >&2; exit 1; }

failures=0
# check PATH BODY STATUS [TEXT]: answer has STATUS and contains TEXT.
check() {
    local path=$1 body=$2 status=$3 text=${4:-}
    local got
    got=$(curl -sS --cacert "$ca" -H 'Content-Type: application/json' -o "$work/body" \
        -w '%{http_code}' --data-binary "$body" "$url$path")
    if [[ $got != "$status" ]] || { [[ -n $text ]] && ! grep -qF -- "$text" "$work/body"; }; then
        echo "FAIL $path $body -> $got $(head -c 300 "$work/body")" >&2
        failures=$((failures + 1))
    else
        echo "ok   $got $path $(head -c 100 "$work/body")"
    fi
}

v='"db_host":"localhost,50243"'
period='"inicio":"20240101","termino":"20240107"'
for path in /phpapi/talvoro.php /talvoro.php; do
    check $path "{$v,\"action\":\"comboSucursales\"}" 200 '"nombre_sucursal":" Mérida  "'
    check $path "{$v,\"action\":\"comboVendedoresSucursales\",\"sucursales\":\"01|04\"}" 200 '"persona":"V'
    check $path "{$v,\"action\":\"consultaClientesSucursales\",\"sucursales\":\"%\",\"valor\":\"%Peña%\"}" 200 '"cliente":1'
    check $path "{$v,\"action\":\"consultaVentasX\",\"sucursales\":\"01|04\",\"vendedores\":\"%\",\"clientes\":\"%\",$period}" 200 '"concepto":" Venta "'
    check $path "{$v,\"action\":\"graficas\",\"sucursales\":\"%\",\"vendedores\":\"%\",\"tipo\":\"Venta\",$period}" 200 '"fecha_termino":"2024-01-06"'
done

# Probe: 200 with an empty body.
check /talvoro.php "{$v,\"action\":\"\"}" 200
[[ ! -s $work/body ]] || { echo "FAIL probe body not empty" >&2; failures=$((failures + 1)); }

check /talvoro.php 'no es json' 400 '"error"'
check /talvoro.php '{"action":"otra"}' 400 '"error"'
check /talvoro.php "{\"action\":\"consultaVentasX\",\"sucursales\":\"%\",\"vendedores\":\"%\",\"clientes\":\"%\",\"inicio\":\"20240230\",\"termino\":\"20240301\"}" 400 'fecha'
check /talvoro.php "{\"action\":\"graficas\",\"sucursales\":\"%\",\"vendedores\":\"%\",\"tipo\":\"Otro\",$period}" 400 'tipo'
# Search texts: the longest the client dialog sends passes, longer ones are refused.
long=$(printf 'ñ%.0s' $(seq 200))
check /talvoro.php "{\"action\":\"consultaClientesSucursales\",\"sucursales\":\"%\",\"valor\":\"%$long%\"}" 200 '"clientes":[]'
check /talvoro.php "{\"action\":\"consultaClientesSucursales\",\"sucursales\":\"%\",\"valor\":\"%$long%x\"}" 400 'demasiado largo'
check /otra.php "{$v,\"action\":\"\"}" 404 '"error"'
# Injection attempt matches nothing and changes nothing.
check /talvoro.php "{\"action\":\"consultaVentasX\",\"sucursales\":\"01' OR '1'='1\",\"vendedores\":\"%\",\"clientes\":\"%\",$period}" 200 '"valor_total":0,'
check /talvoro.php "{\"action\":\"comboSucursales\"}" 200 '"sucursal":"06"'

kill -0 "$pid" || { echo "server died" >&2; exit 1; }
if ((failures)); then
    cat "$work/log" >&2
    exit 1
fi
echo "all checks passed"
