// La fenêtre « Modifier l'événement » d'une fiche de litige.
// Publie : openEvModal, closeEvModal, saveEvModal, evmPjTemp.
// Interne : _evModalLitIdx, _evModalEvIdx.
// Attend : DB, persist, pjStash, renderEvmPjList, renderPjList, renderTL, sjActions, sjAuDemarrage, toast.
'use strict';

let _evModalLitIdx = -1;
let _evModalEvIdx = -1;
let evmPjTemp = [];   // copies des pièces de l'événement, et celles ajoutées depuis l'ouverture

// Les fenêtres sont fermées de force au chargement (voir cadre/demarrage.js) : l'événement visé est oublié.
sjAuDemarrage(function () {
  window.addEventListener('load', function () { _evModalLitIdx = -1; _evModalEvIdx = -1; });
});

const _EVM_COCHE = html`<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true" class="evm-coche"><path d="M20 6 9 17l-5-5"/></svg>`;

// Un type venu d'un import ou de Dodevozez reste choisi : on l'ajoute à la liste le temps de l'édition.
function _evmChoisirType(select, type) {
  select.querySelectorAll('option[data-ajout]').forEach((o) => o.remove());
  const valeur = type || 'Assignation';
  if (![...select.options].some((o) => o.value === valeur)) {
    const o = document.createElement('option');
    o.value = valeur;
    o.textContent = valeur;
    o.setAttribute('data-ajout', '1');
    select.appendChild(o);
  }
  select.value = valeur;
}

function _evmCopiePj(p) {
  const c = { id: p.id, name: p.name, size: p.size, date: p.date };
  if (p.data) c.data = p.data;
  return c;
}

function openEvModal(litIdx, evIdx) {
  const l = DB.lit[litIdx];
  const ev = l && Array.isArray(l.events) ? l.events[evIdx] : null;
  const fond = document.getElementById('ev-modal-overlay');
  if (!ev || !fond) return;
  _evModalLitIdx = litIdx;
  _evModalEvIdx = evIdx;
  document.getElementById('evm-date').value = ev.date || '';
  _evmChoisirType(document.getElementById('evm-type'), ev.type);
  document.getElementById('evm-desc').value = ev.desc || '';
  document.getElementById('evm-doc').value = ev.doc || '';
  evmPjTemp = (Array.isArray(ev.attachments) ? ev.attachments : []).filter(Boolean).map(_evmCopiePj);
  renderEvmPjList();
  fond._focusAvant = document.activeElement;
  fond.style.display = 'flex';
  setTimeout(() => { const d = document.getElementById('evm-date'); if (d) d.focus(); }, 30);
}

function closeEvModal() {
  const fond = document.getElementById('ev-modal-overlay');
  if (fond) fond.style.display = 'none';
  _evModalLitIdx = -1;
  _evModalEvIdx = -1;
  evmPjTemp = [];
  if (fond && fond._focusAvant && document.contains(fond._focusAvant)) fond._focusAvant.focus();
}

async function saveEvModal() {
  const litIdx = _evModalLitIdx, evIdx = _evModalEvIdx;
  const l = DB.lit[litIdx];
  const ev = l && Array.isArray(l.events) ? l.events[evIdx] : null;
  if (!ev) { closeEvModal(); return; }
  const enAttente = evmPjTemp;
  await (pjStash(enAttente));
  // La fenêtre a pu être fermée pendant le rangement des PDF : rien n'est alors écrit.
  if (_evModalLitIdx !== litIdx || _evModalEvIdx !== evIdx) return;
  const avant = ev.attachments;
  ev.date = document.getElementById('evm-date').value.trim();
  ev.type = document.getElementById('evm-type').value;
  ev.desc = document.getElementById('evm-desc').value.trim();
  ev.doc = document.getElementById('evm-doc').value.trim();
  ev.attachments = enAttente.slice();
  if (!persist()) {
    ev.attachments = avant;
    return;
  }
  closeEvModal();
  renderTL();
  renderPjList(litIdx);
  toast(_EVM_COCHE + 'Événement mis à jour');
}

sjActions({
  evFermer: () => closeEvModal(),
  evEnregistrerModale: () => saveEvModal(),
});
