-- Opens a Vorn file with an error in Neovim, attached to vorn-lsp, and
-- checks what the editor gets: the diagnostic, its clearing once the text
-- is fixed, hover, go to definition, completion and rename. Exits with 0
-- when every check holds, 1 otherwise (each failed check on stderr).

local server = assert(os.getenv('VORN_LSP'), 'VORN_LSP is not set')
local work = assert(os.getenv('VORN_WORK'), 'VORN_WORK is not set')
local WAIT = 10000

local failures = {}

local function check(holds, what)
  if not holds then
    table.insert(failures, what)
  end
end

local function equal(actual, expected, what)
  check(actual == expected,
        what .. ': expected ' .. vim.inspect(expected) .. ', got ' .. vim.inspect(actual))
end

local function request(client, method, line, character)
  local params = {
    textDocument = { uri = vim.uri_from_bufnr(0) },
    position = { line = line, character = character },
  }
  local responses = vim.lsp.buf_request_sync(0, method, params, WAIT)
  local response = responses and responses[client]
  if not response then
    table.insert(failures, method .. ': no response')
    return nil
  end
  check(response.err == nil, method .. ': ' .. vim.inspect(response.err))
  return response.result
end

local function run()
  local path = work .. '/sample.vn'
  local file = assert(io.open(path, 'w'))
  file:write('void main() {\n  int count = 1;\n  print(cuont);\n}\n')
  file:close()
  vim.cmd('edit ' .. path)

  local client = vim.lsp.start_client({ name = 'vorn-lsp', cmd = { server }, root_dir = work })
  assert(client, 'the server did not start')
  assert(vim.lsp.buf_attach_client(0, client), 'the buffer was not attached')

  -- The error, where it is and what the compiler says.
  check(vim.wait(WAIT, function() return #vim.diagnostic.get(0) > 0 end, 20),
        'no diagnostic for the undeclared name')
  local diagnostics = vim.diagnostic.get(0)
  equal(#diagnostics, 1, 'diagnostics of the broken text')
  local diagnostic = diagnostics[1] or {}
  equal(diagnostic.lnum, 2, 'line of the diagnostic')
  equal(diagnostic.col, 8, 'column of the diagnostic')
  equal(diagnostic.end_col, 13, 'end column of the diagnostic')
  equal(diagnostic.message, "Undeclared identifier: 'cuont'.", 'message of the diagnostic')
  equal(diagnostic.severity, vim.diagnostic.severity.ERROR, 'severity of the diagnostic')

  -- The fix clears it.
  vim.api.nvim_buf_set_lines(0, 2, 3, false, { '  print(count);' })
  check(vim.wait(WAIT, function() return #vim.diagnostic.get(0) == 0 end, 20),
        'the diagnostic stayed after the fix')

  -- Hover on the use shows the variable's type and declaration line.
  local hover = request(client, 'textDocument/hover', 2, 9)
  local shown = hover and hover.contents and hover.contents.value or ''
  check(shown:find('int count', 1, true) ~= nil, 'hover shows the type: ' .. shown)
  check(shown:find('declared at line 2', 1, true) ~= nil, 'hover shows the line: ' .. shown)

  -- Definition of the use is the declaration.
  local definition = request(client, 'textDocument/definition', 2, 9)
  local place = definition and (definition.range or (definition[1] or {}).range) or {}
  equal(vim.inspect(place.start), vim.inspect({ line = 1, character = 6 }), 'definition')

  -- Completion offers the variable, the keywords and the type names.
  local items = request(client, 'textDocument/completion', 2, 8) or {}
  local labels = {}
  for _, item in ipairs(items.items or items) do
    labels[item.label] = true
  end
  check(labels['count'], 'completion offers the variable')
  check(labels['while'], 'completion offers the keywords')
  check(labels['boolean'], 'completion offers the type names')

  -- Rename, as the editor's command does it, edits the buffer.
  vim.api.nvim_win_set_cursor(0, { 2, 7 })
  vim.lsp.buf.rename('total')
  check(vim.wait(WAIT, function()
    return vim.api.nvim_buf_get_lines(0, 2, 3, false)[1] == '  print(total);'
  end, 20), 'rename did not edit the use')
  equal(vim.api.nvim_buf_get_lines(0, 1, 2, false)[1], '  int total = 1;', 'renamed declaration')

  vim.lsp.stop_client(client)
end

local ok, error = pcall(run)
if not ok then
  table.insert(failures, 'the script stopped: ' .. tostring(error))
end
if #failures > 0 then
  io.stderr:write(table.concat(failures, '\n') .. '\n')
  vim.cmd('cquit 1')
end
io.stdout:write('Every Neovim check held.\n')
vim.cmd('qall!')
