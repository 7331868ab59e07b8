// Registres : la saisie des étiquettes des quatre formulaires (clés s, c, l, k de l'état `tags`).
// Publie : sjAjouterTag, setTags, renderTagInput, setupTagInput.
// Branche les quatre champs au démarrage (sjAuDemarrage).
// Attend : sjAuDemarrage, tags.
'use strict';

// Ajoute le texte tapé à la liste (virgules retirées, espaces de bord ôtés) ; rend vrai s'il est ajouté.
function sjAjouterTag(liste, texte) {
  const t = String(texte === null || texte === undefined ? '' : texte).replace(/,/g, '').trim();
  if (!t || liste.indexOf(t) !== -1) return false;
  liste.push(t);
  return true;
}

function setTags(key, wrapId, inputId, liste) {
  tags[key] = Array.isArray(liste) ? liste.slice() : [];
  renderTagInput(key, wrapId, inputId);
}

// Redessine les puces avant le champ ; chacune a un « × » qui la retire.
function renderTagInput(key, wrapId, inputId) {
  const wrap = document.getElementById(wrapId);
  const input = document.getElementById(inputId);
  if (!wrap || !input) return;
  Array.prototype.slice.call(wrap.querySelectorAll('.tag-chip')).forEach(function (c) { c.remove(); });
  (tags[key] || []).forEach(function (t, i) {
    const puce = document.createElement('span');
    puce.className = 'tag tag-chip';
    puce.appendChild(document.createTextNode(t + ' '));
    const x = document.createElement('button');
    x.type = 'button';
    x.className = 'tag-x';
    x.textContent = '×';
    x.title = 'Retirer';
    x.setAttribute('aria-label', 'Retirer ' + t);
    x.addEventListener('click', function (e) {
      e.preventDefault();
      tags[key].splice(i, 1);
      renderTagInput(key, wrapId, inputId);
    });
    puce.appendChild(x);
    wrap.insertBefore(puce, input);
  });
}

function setupTagInput(key, inputId, wrapId) {
  const input = document.getElementById(inputId);
  if (!input || input._sjTags) return;
  input._sjTags = true;
  input.addEventListener('keydown', function (e) {
    if (e.key !== 'Enter' && e.key !== ',') return;
    e.preventDefault();
    if (!Array.isArray(tags[key])) tags[key] = [];
    sjAjouterTag(tags[key], input.value);
    input.value = '';
    renderTagInput(key, wrapId, inputId);
  });
}

sjAuDemarrage(function () {
  setupTagInput('s', 's-ti', 's-tw');
  setupTagInput('c', 'c-ti', 'c-tw');
  setupTagInput('l', 'l-ti', 'l-tw');
  setupTagInput('k', 'k-ti', 'k-tw');
});
